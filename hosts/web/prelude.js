// Settings of the page's program, put before emscripten's runtime (--pre-js): what the program
// writes to standard output is the text screen under the canvas; standard error goes to the
// console.
Module['print'] = function(line) {
  document.getElementById('text').textContent += line + '\n';
};
Module['printErr'] = function(line) {
  console.error(line);
};
