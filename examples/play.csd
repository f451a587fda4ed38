<CsoundSynthesizer>
; Play: csound play.csd          (or open play.csd in a Csound front end and press play)
;       csound -o play.wav play.csd   writes a sound file instead
;
; A whole piece in one file: the orchestra, and the score written in Velk's language.
; Csound runs Velk itself: it saves the <CsScore bin="velk"> section to a file, runs
; "velk infile outfile" and plays the score that Velk writes. Velk must be on the
; PATH (after "cmake --install", or with its build folder added to PATH). Edit the
; Velk source below, press play again, and you hear the change; Velk's messages and
; errors show in Csound's output.
;
; The score: a slow arpeggio over a drone, with a few random notes above it.

<CsOptions>
-odac -d
</CsOptions>

<CsInstruments>
sr = 44100
ksmps = 32
nchnls = 2
0dbfs = 32768

; p4 amplitude 0..32767 (Velk's db input: 70 dB is 3162), p5 pitch as octave.pitch-class
; (Velk's (op) output: 8.00 is middle c), p6 place in the stereo field 0 left .. 1 right.

instr 1 ; plucked string
  icps = cpspch(p5)
  asig pluck p4 * 0.7, icps, icps, 0, 1
  kenv linseg 1, p3 - 0.05, 1, 0.05, 0
  aleft, aright pan2 asig * kenv, p6
  outs aleft, aright
endin

instr 2 ; drone: two detuned sines that swell and fade
  icps = cpspch(p5)
  kenv linseg 0, p3 * 0.3, 1, p3 * 0.4, 1, p3 * 0.3, 0
  a1 poscil p4 * 0.3, icps * 0.998
  a2 poscil p4 * 0.3, icps * 1.002
  outs a1 * kenv, a2 * kenv
endin
</CsInstruments>

<CsScore bin="velk">
; Velk source: g-blocks and i-blocks, as in a .vk file.
te(0 16 72 60 s)                 ; slowing down from 72 to 60 beats a minute
rs(5)                            ; the same random notes on every run

; The arpeggio, instrument 1: eighth notes round an A minor chord, then F major.
i1 = 6 0 16 {
p2 rh 8
p3 1.8                           ; each note rings on under the next ones
p4 db < 74 68 70 68 >
p5 (op) no < a3 c4 e4 c4 a3 c4 e4 c4  f3 a3 c4 a3 f3 a3 c4 a3 >
p6 < .3 .7 >
}

; The drone, instrument 2: the two roots, eight beats each.
i2 = 5 0 16 {
p2 rh 1,1
p3 1.05
p4 db 66
p5 (op) no a2 f2
}

; Random notes above, instrument 1: a note of the chord's upper octave, never the
; same twice in a row.
i1 = 6 2 12 {
p2 rh < 4 2 4. 8 >
p3 2
p4 db ra(T 1 [t 60 66])
p5 (op) no se(T 1 x [a4 c5 e5 g5])
p6 ra(T 1 [t 0 1])
}
</CsScore>
</CsoundSynthesizer>
