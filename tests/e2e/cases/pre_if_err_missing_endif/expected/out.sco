
 inside 