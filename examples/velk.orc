; The orchestra of Velk's examples. Play an example's score with
;
;     csound -d -o piece.wav velk.orc piece.sco
;
; The p-fields, as every example writes them:
;
;   p1  instrument number (the i-block's number)
;   p2  start in seconds, p3 duration in seconds (Velk turns beats into seconds)
;   p4  amplitude on the scale 0..32767 (0dbfs below); the examples give it in
;       decibels with Velk's `db` input: 60 dB is 999, 70 dB 3162, 80 dB 9999
;   p5  pitch:
;         instruments 1, 2 and 4: octave.pitch-class, written by the (op) output
;                                 specifier (8.00 is middle c, 8.09 the a above it)
;         instrument 3:           frequency in Hz, written by the (hz) specifier
;   p6  instruments 2 and 4 only: place in the stereo field, 0 left .. 1 right
;
;   instr 1  plucked tone (table 1, which a score may replace with its own f1)
;   instr 2  soft pad of two detuned saws through a low-pass filter
;   instr 3  bell (frequency modulation)
;   instr 4  tuned drum: a noise burst and a falling sine

sr = 44100
ksmps = 32
nchnls = 2
0dbfs = 32768

; Table 1, the plucked tone's wave: a few harmonics. An f1 statement at the top of
; a score (Velk's ">" pass-through) replaces it.
gitone ftgen 1, 0, 8192, 10, 1, 0.4, 0.2, 0.1, 0.05
gisine ftgen 0, 0, 8192, 10, 1

; The onset of a note, short enough for the shortest notes.
opcode Onset, i, i
  idur xin
  xout (idur < 0.04 ? idur * 0.25 : 0.01)
endop

instr 1 ; plucked tone: p4 amplitude, p5 pitch (octave.pitch-class)
  icps = cpspch(p5)
  iatt = Onset(p3)
  kenv linseg 0, iatt, 1, p3 - iatt, 0
  kdecay expseg 1, p3, 0.2
  asig oscili p4 * 0.6 * kenv * kdecay, icps, 1
  outs asig, asig
endin

instr 2 ; pad: p4 amplitude, p5 pitch (octave.pitch-class), p6 pan 0..1
  icps = cpspch(p5)
  iatt = (p3 < 0.6 ? p3 * 0.4 : 0.3)
  kenv linseg 0, iatt, 1, p3 - 2 * iatt, 1, iatt, 0
  a1 vco2 1, icps * 0.997
  a2 vco2 1, icps * 1.003
  afilt moogladder (a1 + a2) * 0.5, icps * 4, 0.2
  asig = afilt * p4 * 0.4 * kenv
  aleft, aright pan2 asig, limit(p6, 0, 1)
  outs aleft, aright
endin

instr 3 ; bell: p4 amplitude, p5 frequency in Hz
  iatt = Onset(p3)
  kenv linseg 0, iatt, 1, p3 - iatt, 0
  kindex expseg 6, p3, 0.5
  asig foscili p4 * 0.4 * kenv, p5, 1, 1.4, kindex, gisine
  outs asig, asig
endin

instr 4 ; tuned drum: p4 amplitude, p5 pitch (octave.pitch-class), p6 pan 0..1
  icps = cpspch(p5)
  idec = (p3 < 0.3 ? p3 : 0.3)
  kenv expseg 1, idec, 0.001, p3 - idec + 0.001, 0.001
  kfall expseg 2, idec, 1, p3 - idec + 0.001, 1
  anoise rand 1
  anoise butterbp anoise, icps * 4, icps
  asweep oscili 1, icps * kfall, gisine
  asig = (asweep + anoise * 0.6) * p4 * 0.6 * kenv
  aleft, aright pan2 asig, limit(p6, 0, 1)
  outs aleft, aright
endin
