
 before 