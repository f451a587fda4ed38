
 i1 0 1 10000 440 ; comment $note 
 done 2.000 
e
