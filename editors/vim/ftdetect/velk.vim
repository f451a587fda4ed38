" Velk score files.
autocmd BufRead,BufNewFile *.vk setfiletype velk
