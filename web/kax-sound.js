// The page's sound: the tones the program makes, each placed at its sample in the output, a
// fixed time behind the program's clock so that a late timer still finds its tone's start
// ahead. The audio graph is made once the program tells its sample rate.
'use strict';

(function (page) {
  const kax = window.kax;
  const scheduleAhead = 0.1;  // seconds
  let audio = null, output = null, sounding = [], origin = { time: NaN, frame: 0 };
  function startAudio() {
    try {
      audio = new AudioContext({ sampleRate: Module._kax_sample_rate(), latencyHint: 'interactive' });
      output = audio.createGain();  // where every tone meets, at its own level
      output.connect(audio.destination);
    } catch (e) {
      audio = null;  // no sound; the game plays the same
    }
    kax.audio = { context: audio, output };
  }
  function resumeAudio() {
    if (audio) audio.resume();
  }
  // The frame of the audio graph's clock at which the page's clock reads a time
  // (microseconds), plus the lead. The graph's clock, not the output's: what is placed
  // there is at least the lead ahead of what the graph renders now, however late the
  // output plays it. Tones counted from the same time share its frame.
  function frameAt(time) {
    if (time !== origin.time) {
      const frame = (audio.currentTime + (time / 1000 - performance.now()) / 1000 + scheduleAhead) * audio.sampleRate;
      origin = { time, frame: Math.round(frame) };
    }
    return origin.frame;
  }
  function playSamples(at, length, frame, loop) {
    const buffer = audio.createBuffer(1, length, audio.sampleRate);
    buffer.copyToChannel(new Float32Array(Module.HEAPF32.buffer, at, length), 0);
    const source = audio.createBufferSource();
    source.buffer = buffer;
    source.loop = loop;
    source.connect(output);
    source.start(frame / audio.sampleRate);
    sounding.push(source);
  }
  // What sounds stops at a sample counted from a time.
  function silence(time, sample) {
    if (!audio) return;
    const frame = frameAt(time) + sample;
    for (const source of sounding) source.stop(frame / audio.sampleRate);
    sounding = [];
  }
  // A tone in place of what sounds: its lead's samples, then its loop's again and again.
  function sound(time, sample, lead, leadLength, loop, loopLength) {
    if (!audio) return;
    silence(time, sample);
    const frame = frameAt(time) + sample;
    playSamples(lead, leadLength, frame, false);
    if (loopLength > 0) playSamples(loop, loopLength, frame + leadLength, true);
  }

  Object.assign(page, { startAudio, resumeAudio, sound, silence });
})(window.kaxPage);
