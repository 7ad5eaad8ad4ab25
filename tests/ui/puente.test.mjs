// The bridge: the frozen `launcher` object, what each member sends, events and dragging.
import { describe, it, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { entorno, llamadas, emitir, nuevoContexto, comandosPagina } from './soporte.mjs';

const e = entorno({ before, after, afterEach });

// What each command member sends for its arguments; every command of the core has a row.
const COMANDOS = [
  ['datos', [], 'datos', {}],
  ['conectar', [], 'conectar', {}],
  ['abrir', ['https://toravelkelvane.es/faq'], 'abrir', { url: 'https://toravelkelvane.es/faq' }],
  ['ajustes', [{ avisos: false }], 'ajustes', { cambios: { avisos: false } }],
  ['ventana', ['minimizar'], 'ventana', { accion: 'minimizar' }],
  ['actualizar', [], 'actualizar', {}],
  ['entrar', [], 'cuenta_entrar', {}],
  ['salirCuenta', [], 'cuenta_salir', {}],
  ['refrescarCuenta', [], 'cuenta_refrescar', {}],
  ['limpiarCache', [], 'fivem_limpiar', {}],
  ['revisarMods', [], 'fivem_mods', {}],
  ['abrirCarpeta', ['logs'], 'fivem_carpeta', { cual: 'logs' }],
  ['reporte', [{ titulo: 't', texto: 'x', log: true, crash: false }], 'reporte', { datos: { titulo: 't', texto: 'x', log: true, crash: false } }],
  // An undefined value is dropped on the way: no key reaches the core.
  ['abrir', [], 'abrir', {}],
  ['abrirCarpeta', [undefined], 'fivem_carpeta', {}],
  // A present null is still sent.
  ['ventana', [null], 'ventana', { accion: null }]
];
// Each event member, the event it subscribes to and a payload.
const EVENTOS = [['alDatos', 'datos', { version: '9' }], ['alActualizar', 'actualizacion', { estado: 'lista' }],
  ['alArranque', 'arranque', { fase: 'gta', texto: 'Cargando GTA V…', porcentaje: 45 }], ['alMaximizar', 'maximizada', true]];
const ordenado = (lista) => [...new Set(lista)].sort();

describe('puente', () => {
  it('launcher is one frozen object, each of its members with its row here', async () => {
    const p = await e.abrir({ respuestas: { datos: e.datos() } });
    const r = await p.evaluate(() => {
      'use strict';
      const fallos = [];
      try { launcher.datos = () => 'otro'; } catch (x) { fallos.push(x instanceof TypeError); }
      try { launcher.nuevo = 1; } catch (x) { fallos.push(x instanceof TypeError); }
      try { delete launcher.conectar; } catch (x) { fallos.push(x instanceof TypeError); }
      return {
        claves: Object.keys(launcher),
        congelado: Object.isFrozen(launcher),
        fallos,
        sigue: typeof launcher.datos === 'function' && launcher.datos.toString().includes('invocar'),
        nuevo: 'nuevo' in launcher
      };
    });
    assert.deepEqual(ordenado(r.claves), ordenado([...COMANDOS, ...EVENTOS].map(([miembro]) => miembro)));
    assert.equal(r.congelado, true);
    assert.deepEqual(r.fallos, [true, true, true]);
    assert.equal(r.sigue, true);
    assert.equal(r.nuevo, false);
  });

  it('the bridge adds the one global name launcher', async () => {
    const ctx = await nuevoContexto(e.browser);
    e.contextos.push(ctx);
    const p = await ctx.newPage();
    await p.addInitScript(() => { window.__TKVL__ = { invocar: () => Promise.resolve(null), escuchar: () => Promise.resolve(() => {}), arrastrar() {} }; });
    await p.addInitScript(() => { window.__antes = Object.getOwnPropertyNames(window); });
    await p.goto(e.origen + '/prueba/solo-puente.html');
    const nuevos = await p.evaluate(() => Object.getOwnPropertyNames(window).filter((n) => !window.__antes.includes(n) && n !== '__antes'));
    assert.deepEqual(nuevos, ['launcher']);
  });

  it('each command member sends its command with the argument object of its parameter', async () => {
    const p = await e.abrir({ respuestas: { datos: null } });
    for (const [miembro, args, comando, argumentos] of COMANDOS) {
      await p.evaluate(() => { window.__llamadas.length = 0; });
      await p.evaluate(([m, a]) => { launcher[m](...a).catch(() => {}); }, [miembro, args]);
      assert.deepEqual(await llamadas(p), [{ comando, argumentos }], miembro);
    }
    // The members reach every command of the core.
    assert.deepEqual(ordenado(COMANDOS.map(([, , comando]) => comando)), ordenado(comandosPagina()));
  });

  it('a command member hands back the shell promise: replies resolve, refusals reject', async () => {
    const p = await e.abrir({ respuestas: { datos: null, fivem_carpeta: true, conectar: { rechazo: 'no permitido' } } });
    const r = await p.evaluate(async () => {
      const salida = {};
      salida.carpeta = await launcher.abrirCarpeta('mods');
      salida.conectar = await launcher.conectar().then(() => 'resuelto', (x) => 'rechazado: ' + x);
      salida.sinUrl = await launcher.abrir().then(() => 'resuelto', (x) => 'rechazado: ' + x);
      return salida;
    });
    assert.deepEqual(r, { carpeta: true, conectar: 'rechazado: no permitido', sinUrl: 'rechazado: falta el argumento url' });
  });

  it('event members subscribe to their event and pass the payload alone', async () => {
    const p = await e.abrir({ respuestas: { datos: null } });
    for (const [miembro, evento, payload] of EVENTOS) {
      const quitar = await p.evaluate(async (m) => {
        window.__recibido = [];
        const fin = await launcher[m]((v) => window.__recibido.push(v));
        return typeof fin;
      }, miembro);
      assert.equal(quitar, 'function', miembro);
      await emitir(p, evento, payload);
      assert.deepEqual(await p.evaluate(() => window.__recibido), [payload], miembro);
    }
  });

  it('only a first primary press on the title bar, off its buttons, starts a drag', async () => {
    const p = await e.abrir({ respuestas: { datos: e.datos() } });
    const arrastres = async () => (await llamadas(p, 'arrastrar')).length;
    const centro = async (selector) => {
      const c = await p.locator(selector).first().boundingBox();
      return [c.x + c.width / 2, c.y + c.height / 2];
    };
    const marca = await centro('.barra-marca span');
    const vacio = [600, 19];
    const casos = [
      ['brand words, left button', marca, {}, 1],
      ['empty part of the bar', vacio, {}, 1],
      ['right button', vacio, { button: 'right' }, 0],
      ['middle button', vacio, { button: 'middle' }, 0],
      ['minimize button', await centro('[data-ventana="minimizar"]'), {}, 0],
      ['icon inside the close button', await centro('[data-ventana="cerrar"] svg'), {}, 0],
      ['side menu', await centro('.menu-item[data-vista="ajustes"]'), {}, 0]
    ];
    for (const [nombre, [x, y], opciones, esperado] of casos) {
      const antes = await arrastres();
      await p.mouse.move(x, y);
      await p.mouse.down(opciones);
      await p.mouse.up(opciones);
      assert.equal((await arrastres()) - antes, esperado, nombre);
    }
    // A double-click: its first press drags, the second does not; the page maximizes.
    const antes = await arrastres();
    await p.mouse.dblclick(vacio[0], vacio[1]);
    assert.equal((await arrastres()) - antes, 1);
    const ventana = (await llamadas(p, 'ventana')).map((l) => l.argumentos.accion);
    assert.deepEqual(ventana, ['minimizar', 'cerrar', 'maximizar']);
  });

  it('a drag the shell refuses is not reported', async () => {
    const p = await e.abrir({ respuestas: { datos: e.datos(), arrastrar: { rechazo: 'no permitido' } } });
    await p.mouse.move(600, 19);
    await p.mouse.down();
    await p.mouse.up();
    // Uncaught rejections reach the test a moment later.
    await new Promise((ok) => setTimeout(ok, 200));
    assert.equal((await llamadas(p, 'arrastrar')).length, 1);
    // afterEach fails the test on any uncaught error or rejection of the page.
  });

  it('a double-click on a window button is not a maximize of the title bar', async () => {
    const p = await e.abrir({ respuestas: { datos: e.datos() } });
    await p.locator('[data-ventana="cerrar"]').dblclick();
    assert.deepEqual((await llamadas(p, 'ventana')).map((l) => l.argumentos.accion), ['cerrar', 'cerrar']);
  });
});
