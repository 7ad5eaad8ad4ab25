// The joiner of the page's files (herramientas/juntar.cmake), shared by the build and these tests.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import vm from 'node:vm';
import { juntar } from './soporte.mjs';

let raiz;
let n = 0;
before(() => { raiz = mkdtempSync(join(tmpdir(), 'tkvl-juntar-')); });
after(() => rmSync(raiz, { recursive: true, force: true }));

// Writes the sources and their list in a folder of their own; returns the list's path.
function fuentes(archivos) {
  const carpeta = join(raiz, String(n++));
  mkdirSync(carpeta);
  for (const [nombre, texto] of Object.entries(archivos)) writeFileSync(join(carpeta, nombre), texto);
  writeFileSync(join(carpeta, 'lista'), '# sources\n' + Object.keys(archivos).join('\n') + '\n\n');
  return join(carpeta, 'lista');
}

function rechazo(lista, salida) {
  try {
    juntar(lista, salida);
  } catch (e) {
    return String(e.stderr).replace(/\s+/g, ' ');
  }
  return null;
}

describe('joining the page files', () => {
  it('a script becomes one strict script with its sources in the order of the list', () => {
    const lista = fuentes({
      'a.js': '// First.\nconst A = (function () {\n  return { uno: function () { return 1; } };\n})();',
      'b.js': "const B = (function () {\n  const { uno } = A;\n  // C. is below, but a comment or a text names nothing: 'C.x' \"C\"\n" +
        "  return { dos: function () { return uno() + 1; } };\n})();\n",
      // Without strict mode the assignment makes a global instead of failing.
      'c.js': "const C = (function () {\n  try { suelto = 1; return 'sin error'; } catch (e) { return e.name; }\n})();\n"
    });
    const salida = join(raiz, 'app.js');
    const texto = juntar(lista, salida);
    assert.equal(texto, readFileSync(salida, 'utf8'));
    assert.deepEqual(texto.split('\n').filter((l) => l && !l.startsWith('//'))[0], "'use strict';");
    assert.ok(texto.indexOf('const A') < texto.indexOf('const B') && texto.indexOf('const B') < texto.indexOf('const C'));
    assert.deepEqual(JSON.parse(vm.runInNewContext(texto + '\nJSON.stringify([B.dos(), C, typeof suelto]);')), [2, 'ReferenceError', 'undefined']);
  });

  const REFUSED = [
    ['a name defined by two sources', { 'a.js': 'const A = 1;\n', 'b.js': 'function A() {}\n' },
      'b.js defines A at top level, already defined by a.js'],
    ['a name defined twice in one source', { 'a.js': 'var x = 1;\n', 'b.js': 'const B = 1;\nclass B {}\n' },
      'b.js defines B at top level, already defined by b.js'],
    ['a source using a name from below it', { 'a.js': 'const A = (function () {\n  return function () { return B.x; };\n})();\n',
      'b.js': 'const B = { x: 1 };\n' }, 'a.js uses B, defined below it by b.js'],
    ['a source importing from below it', { 'a.js': 'const A = 1;\n', 'b.js': 'const B = (function () {\n  const { d } = D;\n  return d;\n})();\n',
      'c.js': 'const C = 3;\n', 'd.js': 'let D = { d: 4 };\n' }, 'b.js uses D, defined below it by d.js']
  ];
  for (const [caso, archivos, mensaje] of REFUSED) {
    it(`refuses ${caso} and writes nothing`, () => {
      const salida = join(raiz, `rechazo-${n}.js`);
      const texto = rechazo(fuentes(archivos), salida);
      assert.ok(texto && texto.includes(mensaje), texto);
      assert.equal(existsSync(salida), false);
    });
  }

  it('a style sheet is joined as it is', () => {
    const lista = fuentes({ 'a.css': '.a { color: red; }\n', 'b.css': '.a { color: blue; }' });
    assert.equal(juntar(lista, join(raiz, 'estilo.css')).split('\n').slice(1).join('\n'),
      '\n.a { color: red; }\n.a { color: blue; }\n');
  });
});
