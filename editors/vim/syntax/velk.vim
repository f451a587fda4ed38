" Vim syntax file
" Language:  Velk score files (*.vk)
"
" Statements are read by input mode: note names after "no", rhythm values after "rh",
" numbers otherwise, as Velk reads them. Items that only a later check can refuse (a p-field
" number above the header's count, say) are coloured as what they look like.

if exists('b:current_syntax')
  finish
endif
let s:cpo_save = &cpo
set cpo&vim

syn case match
" Blocks, statements and macro bodies span lines, and what a line holds depends on all of them:
" parse from the start. Scores are short enough for that.
syn sync fromstart

" Numbers and the items of statements, from the most general to the most particular: where
" two items match at the same place, the one defined later wins.
syn match velkNumber /[[:alnum:]_.]\@<![-+]\=\%(\d\+\%(\.\d*\)\=\|\.\d\+\)/
syn match velkRhythm /[[:alnum:]_.]\@<![-+]\=\d\+\.*\%(,[-+]\=\d\+\.*\)*/ contained
syn match velkNote /\a\@<![a-gA-G][sfn+-]*\%(\d\+\|\w\@!\)/ contained
syn match velkRest /\<[rR]\>/ contained
syn match velkPrevious /\<z\>/ contained
syn match velkSeparator /,/ contained
syn match velkRepeat /\/\+/ contained
syn match velkRepeat /\<x\d\+/ contained
syn match velkFuse /[:']/ contained
syn match velkLoop /[<>]/ contained
syn match velkArithmetic /[-+*/%]/ contained
syn match velkPfieldRef /\<[pP]\d\+/ contained
syn match velkInputMode /\c\<\%(re[0-7]\=\|in\|rh\|db\|nox\=\|opx\=\)\>/ contained
syn match velkSpecifier /\%(\<p\d\+\s*\)\@<=(\s*\c\%(re[0-7]\=\|in\|db\|hz\|opx\=\|od\|tr\|bn[0-6]\=\|xx\)\s*)/ contained

" In generator commands: the span "T", and a curve, order or result letter after a share.
syn match velkSpan /(\@<=\s*\zsT\%(\*\%(\d\+\%(\.\d*\)\=\|\.\d\+\)\)\=/ contained
"   (a letter after a share: a number, then spaces, commas or slashes)
let s:after_share = '\%(\%(^\|[^[:alnum:]_.]\)[-+]\=[0-9.]\+[[:space:],/]\+\)\@<='
exe 'syn match velkGenOption /' . s:after_share . '\%(\c[cefls]\|\cv\%(\d\+\%(\.\d*\)\=\|\.\d\+\)\|[*x]\|[fFiI]\)\%(\s*\*\)\=\w\@!/ contained'
syn match velkDistribution /\[\@<=[[:space:],/]*\zs[flhtgxbkFLHTGXBK]/ contained
" The parameters of a shaped distribution, in parentheses right after its letter.
syn region velkDistParams matchgroup=velkDistribution start=/\%(\[[[:space:],/]*[lhgbkLHGBK]\)\@<=(/ end=/)/ contained contains=velkNumber
" The orders of se that walk its set, and the shapes of os, after a share.
exe 'syn match velkWalkOrder /' . s:after_share . '[ow]\w\@!/ contained'
exe 'syn match velkShape /' . s:after_share . '\%(\c[sctqud]\|\cv\%(\d\+\%(\.\d*\)\=\|\.\d\+\)\)\w\@!/ contained'

" Macro calls, constants and equations.
syn match velkMacroCall /\$\a\w*/
syn region velkMacroArgs matchgroup=velkMacroCall start=/\$\a\w*(/ end=/)/ contains=@velkRefs,velkArgSeparator,velkNote,velkNumber
syn match velkArgSeparator /['#]/ contained
syn match velkConstRef /\~\a\w*/
syn match velkTimeVar /\~@\d/
syn region velkEquation matchgroup=velkConstRef start=/\~\[/ end=/\]/ contains=velkMacroCall,velkMacroArgs,velkEquationName,velkEquationVar,velkNumber,velkArithmetic
syn match velkEquationName /\a\w*/ contained
syn match velkEquationVar /@\d\|?/ contained
syn cluster velkRefs contains=velkMacroCall,velkMacroArgs,velkConstRef,velkTimeVar,velkEquation

" Generator commands; ra and mo read a distribution letter at the start of a range.
syn cluster velkGenItems contains=@velkComments,@velkRefs,velkSpan,velkGenOption,velkPfieldRef,velkPrevious,velkRest,velkNote,velkNumber,velkSeparator,velkFuse,velkArithmetic
syn region velkGenRange matchgroup=velkGenerator start=/\c\<\%(ra\|mo\)\s*(/ end=/)/ contained contains=@velkGenItems,velkRangeBrackets
syn region velkGenList matchgroup=velkGenerator start=/\c\<\%(rw\|ms\|ho\|s2\|ex\)\s*(/ end=/)/ contained contains=@velkGenItems,velkListBrackets
syn region velkGenList matchgroup=velkGenerator start=/\c\<se\s*(/ end=/)/ contained contains=@velkGenItems,velkListBrackets,velkWalkOrder
syn region velkGenList matchgroup=velkGenerator start=/\c\<os\s*(/ end=/)/ contained contains=@velkComments,@velkRefs,velkSpan,velkShape,velkPrevious,velkNote,velkNumber,velkSeparator,velkListBrackets
syn region velkRangeBrackets matchgroup=velkBracket start=/\[/ end=/\]/ contained contains=@velkGenItems,velkDistribution,velkDistParams
syn region velkListBrackets matchgroup=velkBracket start=/\[/ end=/\]/ contained contains=@velkGenItems

" Setting and tempo commands, in g-blocks and statements.
syn region velkSetting matchgroup=velkCommand start=/\c\<\%(rs\|rd\|sr\|dv\|pf\)\s*(/ end=/)/ contains=@velkComments,@velkRefs,velkNumber
" qu and ac stand in statements only; "ac" without its "(" is a note.
syn region velkStatementSetting matchgroup=velkCommand start=/\c\<\%(qu\|ac\)\s*(/ end=/)/ contained contains=@velkComments,@velkRefs,velkNumber,velkAccumulateMode
syn match velkAccumulateMode /\c\<\%(on\|li\|mi\|wr\|of\)\>/ contained
syn region velkTempo matchgroup=velkCommand start=/\c\<te\s*(/ end=/)/ contains=@velkComments,@velkRefs,velkGenOption,velkNumber

" Statements and their input modes. A statement ends at the next one, at the block's "}" or
" at the "#" that closes a macro body.
syn cluster velkModeItems contains=@velkComments,@velkRefs,velkSetting,velkStatementSetting,velkGenRange,velkGenList,velkLoop,velkRepeat,velkFuse,velkSeparator,velkPrevious
let s:mode_end = '/\c\%(\<\%(re[0-7]\=\|in\|rh\|db\|nox\=\|opx\=\)\>\|\<p\d\|[}#]\)\@=/'
exe 'syn region velkNoteMode matchgroup=velkInputMode start=/\c\<nox\=\>/ end=' . s:mode_end . ' contained contains=@velkModeItems,velkRest,velkNote'
exe 'syn region velkRhythmMode matchgroup=velkInputMode start=/\c\<rh\>/ end=' . s:mode_end . ' contained contains=@velkModeItems,velkRhythm'
syn region velkStatement matchgroup=velkPfield start=/\<p\d\+/ end=/\%(\<p\d\|[}#]\)\@=/ contained contains=@velkModeItems,velkSpecifier,velkNoteMode,velkRhythmMode,velkInputMode,velkNumber

" I-blocks: the header at the top level, the body in braces.
syn match velkHeader /\<i\s*-\=\d\+/
syn match velkAssign /=/
syn region velkBody matchgroup=velkBrace start=/{/ end=/}/ contains=@velkComments,velkCondition,velkIfValue,velkInclude,@velkRefs,velkStatement,velkSetting

" Pass-through lines: the rest of the line goes to the score, after expansion up to a ";".
syn region velkPassThrough matchgroup=velkPassMark start=/>/ end=/$/ contains=velkComment,@velkRefs

" Directives. A macro body runs from "#" to the next "#" outside comments and may hold
" anything a score may, up to whole i-blocks.
syn match velkInclude /#include\>/ nextgroup=velkIncludeName skipwhite
syn match velkIncludeName /|[^|]*|/ contained
syn match velkUndef /#undef\>/ nextgroup=velkMacroName skipwhite
syn match velkConst /#const\>/ nextgroup=velkConstName skipwhite
syn match velkConstName /\a\w*/ contained
syn match velkCondition /#if\>\|#else\>\|#endif\>/
syn region velkIfValue matchgroup=velkCondition start=/#if\s*(/ end=/)/ contains=@velkRefs,velkNumber
syn match velkDefine /#define\>/ nextgroup=velkMacroName skipwhite
syn match velkMacroName /\a\w*/ contained nextgroup=velkMacroParams,velkMacroBody skipwhite skipnl
syn region velkMacroParams matchgroup=velkMacroMark start=/(/ end=/)/ contained contains=@velkComments,velkMacroParam,velkArgSeparator,velkSeparator nextgroup=velkMacroBody skipwhite skipnl
syn match velkMacroParam /\a\w*/ contained
syn region velkMacroBody matchgroup=velkMacroMark start=/#/ end=/#/ contained contains=@velkComments,@velkRefs,velkHeader,velkAssign,velkBody,velkStatement,velkSetting,velkStatementSetting,velkTempo,velkGenRange,velkGenList,velkInputMode,velkLoop,velkRepeat,velkFuse,velkPrevious,velkNote,velkNumber

" Comments last, so that "/*" wins over the repeat "/" and ";" over everything.
syn match velkComment /;.*$/ contains=@Spell
syn region velkBlockComment start=+/\*+ end=+\*/+ contains=velkBlockComment,@Spell
syn cluster velkComments contains=velkComment,velkBlockComment

hi def link velkComment Comment
hi def link velkBlockComment Comment
hi def link velkInclude Include
hi def link velkIncludeName String
hi def link velkDefine Define
hi def link velkUndef Define
hi def link velkConst Define
hi def link velkConstName Identifier
hi def link velkCondition PreCondit
hi def link velkMacroName Macro
hi def link velkMacroParam Identifier
hi def link velkMacroMark PreProc
hi def link velkMacroCall Macro
hi def link velkArgSeparator Delimiter
hi def link velkConstRef Identifier
hi def link velkTimeVar Identifier
hi def link velkEquationName Identifier
hi def link velkEquationVar Identifier
hi def link velkPassMark Special
hi def link velkPassThrough String
hi def link velkCommand Statement
hi def link velkHeader Structure
hi def link velkAssign Operator
hi def link velkBrace Delimiter
hi def link velkPfield Label
hi def link velkSpecifier StorageClass
hi def link velkInputMode Type
hi def link velkGenerator Function
hi def link velkGenOption Keyword
hi def link velkDistribution Keyword
hi def link velkWalkOrder Keyword
hi def link velkShape Keyword
hi def link velkAccumulateMode Keyword
hi def link velkSpan Special
hi def link velkBracket Delimiter
hi def link velkPfieldRef Identifier
hi def link velkNote Constant
hi def link velkRest Special
hi def link velkRhythm Number
hi def link velkNumber Number
hi def link velkRepeat Operator
hi def link velkFuse Operator
hi def link velkArithmetic Operator
hi def link velkLoop Delimiter
hi def link velkSeparator Delimiter
hi def link velkPrevious Special

let b:current_syntax = 'velk'
let &cpo = s:cpo_save
unlet s:cpo_save
