
;I-block #1 (i1):
i1    0.000  2.000 

;I-block #2 (i1):
i1    0.000  2.000 

e
