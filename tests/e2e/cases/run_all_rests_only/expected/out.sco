
 f1 0 16 10 1 
;I-block #1 (i3):
e
