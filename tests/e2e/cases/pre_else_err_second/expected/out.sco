
 yes 