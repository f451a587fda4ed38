
 1 + 2 | 3 * 4 * 5 | 6 / 7 
 1 + 2#3 |  x  +  y  
 hi there and hi there (kept) 
 f1 0 8192 10 1 ; sine # kept 
f2 0 8192 10 1 .5 /* # still in the body */ 
f3 0 8192 7 0 8192 1 
 <right> left 
 hello again 
e
