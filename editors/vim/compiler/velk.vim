" Vim compiler file for Velk. ":compiler velk" and then ":make" run Velk on the current file
" (the score goes beside it, with .sco) and fill the quickfix list with Velk's errors and
" warnings, include files and all: --diagnostics=gnu writes each as FILE:LINE:COLUMN.
if exists("current_compiler")
  finish
endif
let current_compiler = "velk"
if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif
let s:keepcpo = &cpo
set cpo&vim

CompilerSet makeprg=velk\ --diagnostics=gnu\ $*\ %:S\ %:r:S.sco
" FILE:LINE:COLUMN: error|warning: MESSAGE, and "velk: error: MESSAGE" for a message about the
" run as a whole; the echoed line, its caret and Velk's other text are left out.
CompilerSet errorformat=%f:%l:%c:\ %trror:\ %m,
                       \%f:%l:%c:\ %tarning:\ %m,
                       \velk:\ %trror:\ %m,
                       \velk:\ %tarning:\ %m,
                       \%-G%.%#

let &cpo = s:keepcpo
unlet s:keepcpo
