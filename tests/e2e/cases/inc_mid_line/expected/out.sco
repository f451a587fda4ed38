
 x#include|b.inc|y 
e
