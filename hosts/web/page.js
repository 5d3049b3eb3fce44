// The page side of the browser host: the clock, the waits, the canvas and its fit to the
// viewport, the keyboard's events, the text of a phone's soft keyboard or an input method, the
// on-screen keys, paste, full screen, what the screen says (for a screen reader), the
// speaker's Web Audio output, the service worker, the replay of a script, the exact test mode
// and the program's disk, as the entrybox_* functions the C++ host (webhost.cpp) calls and the
// file calls of the C library. Linked in with --js-library; the text screen is prelude.js's.
//
// The program runs on the page's main thread; its waits suspend it (ASYNCIFY) and resume it
// from a timer or, for a wait for keys, from a key. Key events go straight into the C++ keyboard, which
// says whether the program took the key (the page then keeps it from scrolling or acting).
// The keys land on a textarea laid over the canvas, invisible, so that a tap on the screen
// opens a phone's soft keyboard; what a key did not type (a soft keyboard's text, an input
// method's composed text, a paste) arrives there as input and goes to the C++ host as text.
//
// What a test or a benchmark reads, on window.entrybox:
//   exitCode    the program's exit code once it has ended (undefined before)
//   ended       a promise of the exit code
//   firstFrame  performance.now() when the first frame was put on the canvas
//   tones       the speaker's changes, {ms, hz}, ms on the program's clock (beeps: hz -1)
//   snaps       in the test mode and a replay, {path, image}: the canvas's ImageData at each snap
//   trace       in the test mode, the run's trace as entrybox-play --trace writes it

mergeInto(LibraryManager.library, {
  $Page: {
    canvas: null,
    context: null,
    frame: null,        // the canvas and the textarea over it
    keys: null,         // the textarea that takes the keys and the soft keyboard
    controls: null,     // the on-screen keys, shown on touch screens
    said: null,         // what the screen says, a line an element, for a screen reader
    status: null,
    stage: null,        // the frame beside or above the on-screen keys
    touch: null,        // matches while the page's pointer is a touch screen
    tookKey: false,     // a key-down the program took is still being handled
    state: null,
    waking: null,       // resumes the program from its current wait
    waitingKey: false,  // the current wait ends with a key
    timer: 0,           // the current wait's timer (a later one ignores an earlier's)
    audio: null,        // the speaker's output, made on the first key (autoplay rule)
    params: null,       // the page's address's parameters
    script: null,       // the test mode's script, its bytes (null outside the test mode)
    replay: null,       // the script a replay plays, its bytes (null when none is)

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

    // The screen as large as the room beside the page's other lines and keys allows, centred
    // by the page's layout: at the largest whole-number scale in device pixels where the whole
    // 640 x 480 fits at one CSS pixel a pixel or more, sharp; on a touch screen, whose every
    // pixel counts, and wherever less room is left, at the scale that fills it (nearest-pixel,
    // never cut off).
    layout: function() {
      var ratio = window.devicePixelRatio || 1;
      var width = window.innerWidth, height = window.innerHeight;
      // A soft keyboard may cover the bottom of the viewport: the room is what is still seen.
      var view = window.visualViewport;
      if (view && Math.abs(view.scale - 1) < 0.01) height = Math.min(height, view.height);
      [Page.status, document.getElementById('text')].forEach(function(other) {
        var box = other.getBoundingClientRect();
        if (box.height > 0) height -= box.height + parseFloat(getComputedStyle(other).marginTop);
      });
      // The on-screen keys (on a touch screen) go under the screen or beside it, wherever they
      // leave it larger.
      var fill = function(w, h) {
        return Math.max(Math.min(w * ratio / 640, h * ratio / 480), 1 / 640);
      };
      var beside = false;
      if (getComputedStyle(Page.controls).display !== 'none') {
        Page.stage.classList.remove('beside');
        var under = Page.controls.getBoundingClientRect().height;
        Page.stage.classList.add('beside');
        var aside = Page.controls.getBoundingClientRect().width;
        beside = fill(width - aside, height) > fill(width, height - under);
        if (beside) {
          width -= aside;
        } else {
          height -= under;
        }
      }
      Page.stage.classList.toggle('beside', beside);
      var scale = fill(width, height);
      if (width >= 640 && height >= 480 && !Page.touch.matches) {
        scale = _entrybox_scale(Math.floor(width * ratio), Math.floor(height * ratio));
      }
      Page.canvas.style.width = (Math.floor(640 * scale) / ratio) + 'px';
      Page.canvas.style.height = (Math.floor(480 * scale) / ratio) + 'px';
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
        // Whatever input the browser still makes of the key (a soft keyboard's may) is the
        // key's, which is typed already.
        Page.tookKey = true;
        setTimeout(function() { Page.tookKey = false; }, 0);
        if (Page.waitingKey) Page.wake();
      }
    },

    // Hands Text (a soft keyboard's, an input method's) to the C++ host, to be typed.
    typeText: function(text) {
      if (!text) return;
      Page.withString(text, function(utf8) { _entrybox_type_text(utf8); });
      if (Page.waitingKey) Page.wake();
    },

    // Presses the on-screen key Name ("Enter", "Ctrl-Break", as a script names keys).
    press: function(name) {
      Page.startAudio();
      Page.withString(name, function(utf8) { _entrybox_press(utf8); });
      if (Page.waitingKey) Page.wake();
    },

    // Calls Fn with Text as UTF-8 on the program's stack.
    withString: function(text, fn) {
      var top = stackSave();
      try {
        return fn(allocateUTF8OnStack(text));
      } finally {
        stackRestore(top);
      }
    },

    // Text arriving in the textarea that no key typed: a soft keyboard's text, Backspace and
    // Enter, each typed through the same rules as keys; an input method's text once it is
    // composed. The textarea keeps nothing.
    onBeforeInput: function(event) {
      if (event.isComposing || event.inputType === 'insertCompositionText') return;
      event.preventDefault();
      if (Page.tookKey) return;
      Page.startAudio();
      switch (event.inputType) {
        case 'insertText':
          Page.typeText(event.data);
          break;
        case 'insertLineBreak':
        case 'insertParagraph':
          Page.press('Enter');
          break;
        case 'deleteContentBackward':
          Page.press('Backspace');
          break;
        default:
          break;  // a paste comes as a paste event; other edits (a word replaced) have no key
      }
    },

    onCompositionEnd: function(event) {
      Page.typeText(event.data);
      Page.keys.value = '';
    },

    onInput: function(event) {
      if (!event.isComposing) Page.keys.value = '';
    },

    // A paste anywhere on the page (the textarea's menu, Shift+Insert, the browser's Edit menu)
    // is typed into the program at its pace; what it could not type is said on the status line.
    onPaste: function(event) {
      var text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
      event.preventDefault();
      if (!text || Page.state.exitCode !== undefined) return;
      Page.startAudio();
      // The host types at most entrybox_paste_most() characters: only those are handed over,
      // with the count of the rest.
      var most = _entrybox_paste_most(), end = 0, count = 0, more = 0;
      for (var i = 0; i < text.length; i += text.codePointAt(i) > 0xFFFF ? 2 : 1) {
        if (count < most) {
          ++count;
          end = i + (text.codePointAt(i) > 0xFFFF ? 2 : 1);
        } else {
          ++more;
        }
      }
      var taken = text.slice(0, end);
      var note = Page.withString(taken, function(utf8) {
        return UTF8ToString(_entrybox_paste(utf8, more));
      });
      Page.status.textContent = note;
      Page.layout();
      if (Page.waitingKey) Page.wake();
    },

    // Switches between the page and full screen.
    toggleFullscreen: function() {
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(function() {});
      } else if (document.documentElement.requestFullscreen) {
        document.documentElement.requestFullscreen().catch(function() {});
      }
    },

    // The on-screen keys: each presses its key, and none takes the focus from the textarea, so
    // that a soft keyboard stays open.
    startControls: function() {
      var buttons = Page.controls.querySelectorAll('button');
      for (var i = 0; i < buttons.length; ++i) {
        var button = buttons[i];
        var keep = function(event) { event.preventDefault(); };
        button.addEventListener('pointerdown', keep);
        button.addEventListener('mousedown', keep);
        button.addEventListener('click', function(event) {
          var name = event.currentTarget.dataset.key;
          if (name) {
            Page.press(name);
          } else {
            Page.toggleFullscreen();
          }
        });
      }
      if (!document.fullscreenEnabled) document.getElementById('fullscreen').hidden = true;
    },

    // The service worker, which keeps the page's files for a start without the network; it is
    // asked for once the first frame is out, so that it never delays it. Only the web app has
    // one: a page that names no manifest (opened from a file, or the checked page) has none.
    startWorker: function() {
      if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol) ||
          !document.querySelector('link[rel=manifest]')) {
        return;
      }
      setTimeout(function() {
        navigator.serviceWorker.register('entrybox-sw.js').catch(function() {});
      }, 0);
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

    // The bytes of the first parameter called Name in Fields (the address's query or fragment
    // without its ? or #), null without one: what URLSearchParams gives, '+' a space and each
    // %XX escape its byte, but left as bytes where it would decode them as UTF-8 (and make
    // U+FFFD of every byte that is not).
    paramBytes: function(fields, name) {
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
      fields = fields.split('&');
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
      Page.script = Page.paramBytes(location.search.slice(1), 'play');
      // A replay's script may be in the fragment, which never goes to the server: a long one
      // fits there where a query would be too long for it.
      if (Page.script === null) {
        Page.replay = Page.paramBytes(location.search.slice(1), 'replay');
        if (Page.replay === null) Page.replay = Page.paramBytes(location.hash.slice(1), 'replay');
      }
      Page.canvas = document.getElementById('screen');
      Page.context = Page.canvas.getContext('2d', {alpha: false});
      Page.frame = document.getElementById('frame');
      Page.stage = document.getElementById('stage');
      Page.keys = document.getElementById('keys');
      Page.controls = document.getElementById('controls');
      Page.said = document.getElementById('said');
      Page.status = document.getElementById('status');
      Page.touch = window.matchMedia('(pointer: coarse)');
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
      Page.keys.addEventListener('keydown', Page.onKeyDown);
      Page.keys.addEventListener('keyup', Page.onKeyUp);
      Page.keys.addEventListener('blur', function() { _entrybox_focus_lost(); });
      Page.keys.addEventListener('beforeinput', Page.onBeforeInput);
      Page.keys.addEventListener('compositionend', Page.onCompositionEnd);
      Page.keys.addEventListener('input', Page.onInput);
      document.addEventListener('paste', Page.onPaste);
      Page.startControls();
      // A replay has no keys of the user's to start the sound with: a touch or a click does.
      Page.keys.addEventListener('pointerdown', Page.startAudio);
      if (Page.replay !== null) {
        Page.status.textContent = 'replay of a recorded session: the keys are the script\'s ' +
                                  '(a click on the screen turns the sound on)';
      }
      // Resizes, a turned phone, a soft keyboard that opens, a touch screen's pointer.
      window.addEventListener('resize', Page.layout);
      if (window.visualViewport) window.visualViewport.addEventListener('resize', Page.layout);
      Page.touch.addEventListener('change', Page.layout);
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
    Page.frame.hidden = !on;
    Page.layout();
    if (on) Page.keys.focus({preventScroll: true});
  },

  // Rgba holds the whole 640 x 480 screen as canvas pixels; only the box (x, y, w, h) changed.
  entrybox_present__deps: ['$Page'],
  entrybox_present: function(rgba, x, y, w, h) {
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4);
    Page.context.putImageData(new ImageData(pixels, 640, 480), 0, 0, x, y, w, h);
    if (Page.state.firstFrame === undefined) {
      Page.state.firstFrame = performance.now();
      Page.startWorker();
    }
  },

  entrybox_toggle_fullscreen__deps: ['$Page'],
  entrybox_toggle_fullscreen: function() {
    Page.toggleFullscreen();
  },

  // What the screen says now, its lines joined by line breaks: each line is one element of the
  // live region, changed only where it changed, so that a screen reader says what is new.
  entrybox_screen_text__deps: ['$Page'],
  entrybox_screen_text: function(text) {
    var lines = UTF8ToString(text).split('\n').filter(function(line) { return line !== ''; });
    var said = Page.said;
    for (var i = 0; i < lines.length; ++i) {
      var line = said.children[i];
      if (!line) {
        line = document.createElement('p');
        said.appendChild(line);
      }
      if (line.textContent !== lines[i]) line.textContent = lines[i];
    }
    while (said.children.length > lines.length) said.removeChild(said.lastChild);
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
    Page.status.textContent = (Page.replay !== null ? 'replay: ' : '') +
                              'program ended with exit code ' + code;
    Page.layout();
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

  // The length in bytes of the replay's script (?replay=... or #replay=...); -1 without one.
  entrybox_replay_script_length__deps: ['$Page'],
  entrybox_replay_script_length: function() {
    return Page.replay === null ? -1 : Page.replay.length;
  },

  // Copies the replay's script to Into, as many bytes as entrybox_replay_script_length said.
  entrybox_replay_script_bytes__deps: ['$Page'],
  entrybox_replay_script_bytes: function(into) {
    HEAPU8.set(Page.replay, into);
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
