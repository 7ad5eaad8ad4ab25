// Values of any JSON kind in every field the page shows, and picture addresses holding the
// characters that end a CSS value: the page paints every part without a script error, and
// nothing covers the window. Captures: build/capturas/valores-<view>.png.
import { describe, it, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { entorno, emitir, captura, copia, derrames, solapes } from './soporte.mjs';

const e = entorno({ before, after, afterEach });

const LARGO = ('«Reinicio» ' + 'Ñ'.repeat(40000) + ' ' + 'comisaría '.repeat(10000)).slice(0, 100000);
// For the captures: the browser takes tens of seconds to lay out a word of 40,000 letters in
// a clamped box, so the word that must wrap is shorter there.
const LARGO_A_LA_VISTA = ('«Reinicio» ' + 'Ñ'.repeat(2000) + ' ' + 'comisaría '.repeat(10000)).slice(0, 100000);

// The kinds a field is given; the object's toString is no function, so String(v) throws.
const CLASES = {
  objeto: { toString: 'x' },
  lista: [{ toString: 'x' }],
  numero: 1e300,
  nulo: null,
  verdadero: true,
  largo: LARGO
};

// Every field of the record that the page reads, a whole part or list included.
const CAMPOS = [
  'version', 'launcher', 'estado', 'novedades', 'fivem', 'carpetaFivem', 'conexion', 'ajustes', 'actualizacion', 'cuenta', 'portable',
  ...['web', 'lema', 'aviso', 'discord', 'descarga', 'version', 'apertura', 'conexionPruebas', 'fondos', 'eventos'].map((c) => 'launcher.' + c),
  ...['0', '0.url', '0.titulo', '0.personaje'].map((c) => 'launcher.fondos.' + c),
  ...['0', '0.titulo', '0.inicio', '0.enlace'].map((c) => 'launcher.eventos.' + c),
  ...['situacion', 'jugadores', 'maximo', 'cuerpos', 'cuerpos.0', 'cuerpos.0.siglas', 'cuerpos.0.servicio', 'civiles', 'picoHoy',
    'picoSemana', 'tramos', 'tramos.0', 'horasGrafica', 'proximoReinicio', 'ultimaVezEnLinea'].map((c) => 'estado.' + c),
  ...['0', '0.fecha', '0.titulo', '0.intro', '0.texto', '0.foto', '1.intro'].map((c) => 'novedades.' + c),
  ...['estado', 'version', 'porcentaje'].map((c) => 'actualizacion.' + c),
  'cuenta.usuario', 'cuenta.usuario.nombre', 'cuenta.usuario.avatar', 'cuenta.area',
  ...['dentro', 'ultimo', 'segundos', 'desde', 'unido', 'tester', 'staff', 'personajes', 'sanciones', 'tickets', 'tickets.0',
    'escala', 'escala.verde', 'escala.amarilla', 'escala.roja'].map((c) => 'cuenta.area.' + c),
  ...['0', '0.nombre', '0.cuerpo', '0.cuerpo.clave', '0.cuerpo.nombre', '2.trabajo', '0.placa', '0.rango', '0.rangos', '0.rangos.0',
    '0.rangoIndice', '0.segundos', '0.servicioMes', '2.ultimo'].map((c) => 'cuenta.area.personajes.' + c),
  ...['0', '0.estado', '0.nivel', '0.nivelNombre', '0.nombre', '0.motivo', '0.fecha', '0.hasta', '2.caduca'].map((c) => 'cuenta.area.sanciones.' + c),
  ...['servidorPruebas', 'novedadesVistas', 'desarrolladorVisible', 'bandeja'].map((c) => 'ajustes.' + c)
];

function poner(d, ruta, valor) {
  const partes = ruta.split('.');
  let o = d;
  for (const p of partes.slice(0, -1)) o = o[p];
  o[partes[partes.length - 1]] = copia(valor);
  return d;
}

// Every part that a paint fills gets a mark first, and the connect button the wrong state:
// after the paint no mark may be left and the button must follow the record.
const marcarYPintar = (p, d) => p.evaluate((d) => {
  const PARTES = ['estado', 'dock-estado', 'novedades-lista', 'eventos', 'cuenta', 'info-version', 'texto-aviso', 'menu-nombre',
    'texto-actualizacion', 'texto-conectar'];
  for (const id of PARTES) document.getElementById(id).replaceChildren(Object.assign(document.createElement('i'), { className: 'marca' }));
  const boton = document.getElementById('conectar');
  const habilitado = !!(d.fivem && d.conexion);
  boton.disabled = habilitado;
  window.__emitir('datos', d);
  return {
    sinPintar: PARTES.filter((id) => document.getElementById(id).querySelector('.marca')),
    boton: boton.disabled === !habilitado,
    etiqueta: ['Entrar a la ciudad', 'Servidor de pruebas'].includes(document.getElementById('texto-conectar').textContent),
    ancho: document.scrollingElement.scrollWidth <= innerWidth
  };
}, d);

describe('values of any kind', () => {
  it('every shown field given every kind of value paints every part and the connect button', async () => {
    const p = await e.abrir({ respuestas: { datos: e.datos(), ajustes: { manual: true }, cuenta_refrescar: { manual: true } } });
    const fallos = [];
    for (const campo of CAMPOS) {
      for (const [clase, valor] of Object.entries(CLASES)) {
        // A record without photos and news first, so the next one paints those parts anew.
        const vacio = e.datos();
        vacio.launcher.fondos = [];
        vacio.novedades = [];
        await emitir(p, 'datos', vacio);
        const r = await marcarYPintar(p, poner(e.datos(), campo, valor));
        const errores = p.errores.splice(0);
        if (errores.length || r.sinPintar.length || !r.boton || !r.etiqueta || !r.ancho)
          fallos.push(`${campo} = ${clase}: ${JSON.stringify({ ...r, errores })}`);
      }
    }
    assert.deepEqual(fallos, []);
  });

  it('with every text 100,000 characters long, every view keeps its texts in their boxes', async () => {
    const d = e.datos();
    for (const campo of CAMPOS) {
      const ruta = campo.split('.');
      let o = d;
      for (const r of ruta.slice(0, -1)) o = o[r];
      if (typeof o[ruta[ruta.length - 1]] === 'string' && !/url|foto|avatar|web|descarga|discord|enlace|situacion|estado$|nivel$|clave$/.test(campo))
        o[ruta[ruta.length - 1]] = LARGO_A_LA_VISTA;
    }
    const p = await e.abrir({ respuestas: { datos: d, ajustes: { manual: true }, cuenta_refrescar: { manual: true } } });
    await p.locator('#pie-foto').waitFor();
    for (const vista of ['inicio', 'novedades', 'eventos', 'cuenta', 'ayuda', 'ajustes']) {
      await p.locator(`.menu-item[data-vista="${vista}"]`).click();
      await p.waitForFunction((v) => {
        const s = getComputedStyle(document.getElementById('v-' + v));
        return s.opacity === '1' && s.transform === 'none';
      }, vista);
      await captura(p, 'valores-' + vista);
      assert.deepEqual(await derrames(p), [], vista);
      assert.deepEqual(await solapes(p), [], vista);
    }
  });

  it('a fault painting one part leaves the others and the connect button painted', async () => {
    const d = e.datos();
    const p = await e.abrir({ respuestas: { datos: null } });
    // The events list is gone: painting it throws.
    await p.evaluate(() => document.getElementById('eventos').remove());
    await emitir(p, 'datos', d);
    assert.equal(p.errores.length, 1, p.errores.join('\n'));
    p.errores.splice(0);
    assert.equal(await p.locator('#conectar').isDisabled(), false);
    assert.equal(await p.locator('#cuenta .perfil').count(), 1);
    assert.equal(await p.locator('#sin-fivem').isHidden(), true);
    assert.equal(await p.locator('#lado-evento').isHidden(), true);
  });
});

// Characters that end a CSS string or value, each followed by declarations of its own.
const INYECCION = ');position:fixed;inset:0;z-index:2147483647;background:red;--x:(';
const MALOS = Object.fromEntries(Object.entries({ 'salto de línea': '\n', 'retorno': '\r', 'avance de página': '\f', tabulador: '\t',
  'barra invertida': '\\', 'paréntesis': ')', 'comilla doble': '"', 'comilla simple': "'", nulo: '\u0000', control: '\u0001',
  'borrado': '\u007f' }).map(([k, c]) => [k, c + INYECCION]));
// At the very end, a backslash would escape the closing quote.
MALOS['barra invertida al final'] = '\\';

describe('picture addresses', () => {
  for (const [nombre, cola] of Object.entries(MALOS)) {
    it(`an address holding a ${nombre} stays one url() value in every picture`, async () => {
      const d = e.datos();
      d.launcher.fondos = [{ url: d.launcher.fondos[0].url + '?' + cola, titulo: 'Patrulla' }];
      d.novedades[0].foto += '?' + cola;
      d.cuenta.usuario.avatar += '?' + cola;
      const p = await e.abrir({ respuestas: { datos: d, ajustes: { manual: true }, cuenta_refrescar: { manual: true } } });
      await p.locator('#pie-foto').waitFor();
      await p.locator('.menu-item[data-vista="cuenta"]').click();
      await p.locator('.menu-item[data-vista="novedades"]').click();
      const r = await p.evaluate(() => {
        const elementos = { fondo: document.querySelector('.fondo-capa.visible'), menu: document.getElementById('menu-avatar'),
          perfil: document.querySelector('.perfil .avatar'), noticia: document.querySelector('.novedad-cabecera') };
        const r = {};
        for (const [k, el] of Object.entries(elementos)) {
          const s = getComputedStyle(el);
          const valor = k === 'noticia' ? el.style.getPropertyValue('--foto') : el.style.backgroundImage;
          // One declaration, holding one url() that the style engine read whole.
          r[k] = { declaraciones: el.style.length, url: /^url\(".*"\)$/s.test(valor.trim()), posicion: s.position, fondo: s.backgroundColor };
        }
        const cerrar = document.querySelector('[data-ventana="cerrar"]').getBoundingClientRect();
        r.cerrar = !!document.elementFromPoint(cerrar.left + cerrar.width / 2, cerrar.top + cerrar.height / 2).closest('[data-ventana="cerrar"]');
        return r;
      });
      for (const k of ['fondo', 'menu', 'perfil', 'noticia']) {
        assert.equal(r[k].url, true, k);
        assert.notEqual(r[k].posicion, 'fixed', k);
        assert.notEqual(r[k].fondo, 'rgb(255, 0, 0)', k);
      }
      assert.equal(r.noticia.declaraciones, 1);
      assert.equal(r.cerrar, true);
    });
  }
});
