
 final: read 
 nested true: read 
;I-block #1 (i1):
i1    0.000  1.000 
i1    1.000  1.000 

e
