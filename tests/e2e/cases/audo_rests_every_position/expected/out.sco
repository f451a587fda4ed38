
;I-block #1 (i5):
i5    1.000  1.000     7 
i5    2.500  2.000     7 

;I-block #2 (i6):
;I-block #2 (i7):
i7     0   2      0 

e
