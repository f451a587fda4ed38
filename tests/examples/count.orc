; Counts the notes of a score instead of playing them: every instrument the examples
; use prints one marker line when a note of it starts, and makes no sound.
sr = 44100
ksmps = 100
nchnls = 2
0dbfs = 32768

instr 1, 2, 3, 4
  prints "velk-note %d\n", p1
endin
