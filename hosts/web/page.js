// The page side of the browser host: the clock, the waits, the canvas, the keyboard's events,
// full screen, the speaker's Web Audio output, the exact test mode and the program's disk, as
// the entrybox_* functions the C++ host (webhost.cpp) calls and the file calls of the C
// library. Linked in with --js-library; the text screen is prelude.js's.
//
// The program runs on the page's main thread; its waits suspend it (ASYNCIFY) and resume it
// from a timer or, for a wait for keys, from a key. Key events go straight into the C++ keyboard, which
// says whether the program took the key (the page then keeps it from scrolling or acting).
//
// What a test or a benchmark reads, on window.entrybox:
//   exitCode    the program's exit code once it has ended (undefined before)
//   ended       a promise of the exit code
//   firstFrame  performance.now() when the first frame was put on the canvas
//   tones       the speaker's changes, {ms, hz}, ms on the program's clock (beeps: hz -1)
//   snaps       in the test mode, {path, image}: the canvas's ImageData at each snap
//   trace       in the test mode, the run's trace as entrybox-play --trace writes it

mergeInto(LibraryManager.library, {
  $Page: {
    canvas: null,
    context: null,
    status: null,
    state: null,
    waking: null,       // resumes the program from its current wait
    waitingKey: false,  // the current wait ends with a key
    timer: 0,           // the current wait's timer (a later one ignores an earlier's)
    audio: null,        // the speaker's output, made on the first key (autoplay rule)
    params: null,       // the page's address's parameters
    script: null,       // the test mode's script, its bytes (null outside the test mode)

    // Resumes a waiting program, after the event handler that asked for it has returned.
    wake: function() {
      var resume = Page.waking;
      if (!resume) return;
      Page.waking = null;
      Page.waitingKey = false;
      Page.timer++;
      Promise.resolve().then(resume);
    },

    // A timer of Ms milliseconds that keeps short waits short: chained setTimeout calls are
    // clamped to 4 ms, tasks posted with a delay are not.
    after: function(ms, fn) {
      if (typeof scheduler !== 'undefined' && scheduler.postTask) {
        scheduler.postTask(fn, {delay: ms}).catch(function() {});
      } else {
        setTimeout(fn, ms);
      }
    },

    // The largest whole-number scale in device pixels, centred by the page's layout.
    layout: function() {
      var ratio = window.devicePixelRatio || 1;
      var scale = _entrybox_scale(Math.floor(window.innerWidth * ratio),
                                  Math.floor(window.innerHeight * ratio));
      Page.canvas.style.width = (640 * scale / ratio) + 'px';
      Page.canvas.style.height = (480 * scale / ratio) + 'px';
    },

    // Lays the canvas out now and again whenever the device pixel ratio changes (a zoom, another
    // screen), which a resize event does not always tell.
    watchRatio: function() {
      Page.layout();
      if (!window.matchMedia) return;
      var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      query.addEventListener('change', Page.watchRatio, {once: true});
    },

    // Hands a key event to the C++ keyboard; true when the program took it. The modifiers go
    // as BrowserMod bits (browserkeys.h).
    key: function(event, down) {
      var state = function(name) {
        return event.getModifierState && event.getModifierState(name) ? 1 : 0;
      };
      var mods = (event.shiftKey ? 0x01 : 0) | (event.ctrlKey ? 0x02 : 0) |
                 (event.altKey ? 0x04 : 0) | (event.metaKey ? 0x08 : 0) |
                 (state('AltGraph') ? 0x10 : 0) | (state('NumLock') ? 0x20 : 0) |
                 (state('CapsLock') ? 0x40 : 0);
      // A key's text is its one character; named keys (Enter, Dead, ...) bring none.
      var text = Array.from(event.key || '').length === 1 ? event.key : '';
      var took = 0;
      var top = stackSave();
      try {
        var code = allocateUTF8OnStack(event.code || '');
        if (down) {
          took = _entrybox_key_down(code, allocateUTF8OnStack(text), mods, event.repeat ? 1 : 0);
        } else {
          _entrybox_key_up(code, mods);
        }
      } finally {
        stackRestore(top);
      }
      return took !== 0;
    },

    onKeyDown: function(event) {
      if (event.isComposing) return;
      Page.startAudio();
      if (Page.key(event, true)) {
        event.preventDefault();
        if (Page.waitingKey) Page.wake();
      }
    },

    onKeyUp: function(event) {
      Page.key(event, false);
    },

    // Web Audio may start only from a user's action: the first key.
    startAudio: function() {
      if (Page.audio || typeof AudioContext === 'undefined') return;
      try {
        Page.audio = new AudioContext({latencyHint: 'interactive'});
      } catch (e) {
        return;
      }
      Page.audio.resume();
      _entrybox_audio_started(Page.audio.sampleRate);
    },

    // The bytes of the address's first parameter called Name, null without one: what
    // URLSearchParams gives, '+' a space and each %XX escape its byte, but left as bytes where it
    // would decode them as UTF-8 (and make U+FFFD of every byte that is not).
    queryBytes: function(name) {
      var hex = function(c) {
        if (c >= 48 && c <= 57) return c - 48;
        c |= 32;
        return c >= 97 && c <= 102 ? c - 87 : -1;
      };
      var decoded = function(text) {
        var raw = new TextEncoder().encode(text.replace(/\+/g, ' '));
        var bytes = new Uint8Array(raw.length);
        var n = 0;
        for (var i = 0; i < raw.length; ++i) {
          var high = raw[i] === 37 && i + 2 < raw.length ? hex(raw[i + 1]) : -1;
          var low = high >= 0 ? hex(raw[i + 2]) : -1;
          if (low >= 0) {
            bytes[n++] = high * 16 + low;
            i += 2;
          } else {
            bytes[n++] = raw[i];
          }
        }
        return bytes.subarray(0, n);
      };
      var fields = location.search.slice(1).split('&');
      for (var i = 0; i < fields.length; ++i) {
        var at = fields[i].indexOf('=');
        var key = decoded(at < 0 ? fields[i] : fields[i].slice(0, at));
        if (key.length !== name.length) continue;
        var same = true;
        for (var j = 0; j < key.length && same; ++j) same = key[j] === name.charCodeAt(j);
        if (same) return decoded(at < 0 ? '' : fields[i].slice(at + 1));
      }
      return null;
    },

    start: function() {
      var params = new URLSearchParams(location.search);
      Page.params = params;
      Page.script = Page.queryBytes('play');
      Page.canvas = document.getElementById('screen');
      Page.context = Page.canvas.getContext('2d', {alpha: false});
      Page.status = document.getElementById('status');
      var resolveEnded;
      Page.state = window.entrybox = {
        exitCode: undefined,
        ended: new Promise(function(resolve) { resolveEnded = resolve; }),
        firstFrame: undefined,
        tones: [],
        snaps: [],
        trace: undefined,
        resolveEnded: resolveEnded,
      };
      Page.canvas.addEventListener('click', function() { Page.canvas.focus(); });
      Page.canvas.addEventListener('keydown', Page.onKeyDown);
      Page.canvas.addEventListener('keyup', Page.onKeyUp);
      Page.canvas.addEventListener('blur', function() { _entrybox_focus_lost(); });
      window.addEventListener('resize', Page.layout);
      Page.watchRatio();
      // The test mode may take a data file away, to see the program run without it.
      var without = params.get('without');
      if (without && Page.script !== null) {
        var top = stackSave();
        try {
          _entrybox_disk_remove(allocateUTF8OnStack(without));
        } finally {
          stackRestore(top);
        }
      }
    },
  },

  entrybox_page_start__deps: ['$Page'],
  entrybox_page_start: function() {
    Page.start();
  },

  entrybox_now__deps: ['$Page'],
  entrybox_now: function() {
    return performance.now();
  },

  entrybox_sleep__deps: ['$Page'],
  entrybox_sleep: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      Page.waking = wakeUp;
      var timer = ++Page.timer;
      Page.after(Math.ceil(ms), function() {
        if (timer === Page.timer) Page.wake();
      });
    });
  },

  entrybox_wait_for_key__deps: ['$Page'],
  entrybox_wait_for_key: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      Page.waking = wakeUp;
      Page.waitingKey = true;
      ++Page.timer;
    });
  },

  entrybox_show_screen__deps: ['$Page'],
  entrybox_show_screen: function(on) {
    Page.canvas.hidden = !on;
    if (on) Page.canvas.focus();
  },

  // Rgba holds the whole 640 x 480 screen as canvas pixels; only the box (x, y, w, h) changed.
  entrybox_present__deps: ['$Page'],
  entrybox_present: function(rgba, x, y, w, h) {
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4);
    Page.context.putImageData(new ImageData(pixels, 640, 480), 0, 0, x, y, w, h);
    if (Page.state.firstFrame === undefined) Page.state.firstFrame = performance.now();
  },

  entrybox_toggle_fullscreen__deps: ['$Page'],
  entrybox_toggle_fullscreen: function() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function() {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function() {});
    }
  },

  // A tone change, Micros on the program's clock; Hz 0 is silence, -1 the BIOS's beep.
  entrybox_tone_log__deps: ['$Page'],
  entrybox_tone_log: function(micros, hz) {
    Page.state.tones.push({ms: micros / 1000, hz: hz});
  },

  // Samples (Count of them, float) to play from the audio clock's time At, in seconds.
  entrybox_audio_play__deps: ['$Page'],
  entrybox_audio_play: function(samples, count, at) {
    var audio = Page.audio;
    if (!audio) return;
    var buffer = audio.createBuffer(1, count, audio.sampleRate);
    buffer.copyToChannel(new Float32Array(HEAPF32.buffer, samples, count), 0);
    var source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    source.start(at);
  },

  // The audio clock now, in seconds; 0 before the speaker started.
  entrybox_audio_time__deps: ['$Page'],
  entrybox_audio_time: function() {
    return Page.audio ? Page.audio.currentTime : 0;
  },

  entrybox_ended__deps: ['$Page'],
  entrybox_ended: function(code) {
    Page.status.textContent = 'program ended with exit code ' + code;
    Page.state.exitCode = code;
    Page.state.resolveEnded(code);
  },

  // The length in bytes of the test mode's script (?play=...); -1 without one.
  entrybox_test_script_length__deps: ['$Page'],
  entrybox_test_script_length: function() {
    return Page.script === null ? -1 : Page.script.length;
  },

  // Copies the test mode's script to Into, as many bytes as entrybox_test_script_length said.
  entrybox_test_script_bytes__deps: ['$Page'],
  entrybox_test_script_bytes: function(into) {
    HEAPU8.set(Page.script, into);
  },

  entrybox_snap__deps: ['$Page'],
  entrybox_snap: function(path) {
    Page.state.snaps.push({path: UTF8ToString(path),
                           image: Page.context.getImageData(0, 0, 640, 480)});
  },

  entrybox_test_trace__deps: ['$Page'],
  entrybox_test_trace: function(trace) {
    Page.state.trace = UTF8ToString(trace);
  },

  // The C library's file calls, answered by the program's disk (PageDisk, pagedisk.h): the
  // page carries no file system of emscripten's. The system calls return what the disk does,
  // a result or minus an errno; the WASI ones (fd_*) an errno, their result through a pointer.
  __syscall_open: function(path, flags, varargs) {
    return _entrybox_disk_open(path, flags);
  },

  __syscall_fstat64: function(fd, buf) {
    return _entrybox_disk_stat(fd, buf);
  },

  fd_read: function(fd, iov, iovcnt, pnum) {
    var read = _entrybox_disk_read(fd, iov, iovcnt);
    if (read < 0) return -read;
    {{{ makeSetValue('pnum', 0, 'read', 'i32') }}};
    return 0;
  },

  fd_close: function(fd) {
    return -_entrybox_disk_close(fd);
  },
});
