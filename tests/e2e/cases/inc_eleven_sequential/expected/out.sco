
 a 
 a 
 a 
 a 
 a 
 a 
 a 
 a 
 a 
 a 
 a 
e
