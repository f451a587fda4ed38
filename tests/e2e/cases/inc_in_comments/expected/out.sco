
 from a 
 #include |none4| 
 from a 
e
