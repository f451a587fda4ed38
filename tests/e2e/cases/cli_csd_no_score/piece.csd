<CsoundSynthesizer>
<CsInstruments>
</CsInstruments>
</CsoundSynthesizer>
