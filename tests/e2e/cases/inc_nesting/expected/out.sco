
 main 1 
 a 1 
 b 
 a 2 
 main 2 
e
