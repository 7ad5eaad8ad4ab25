// Hostile values from the record stay text, and the content security policy holds.
import { describe, it, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { entorno, texto, esperarMostrado } from './soporte.mjs';

const e = entorno({ before, after, afterEach });

const H = `<img src=x onerror="window.__pwned=1">"'&<b>`;
const ATRIBUTO = `x" onmouseover="window.__pwned=1" data-x="`;

// Every text of the record that the page paints, set to a hostile value.
function hostil(d) {
  const l = d.launcher;
  Object.assign(l, { aviso: H, lema: H });
  l.fondos = [{ url: d.launcher.fondos[0].url + '"),url("https://otro.example/x.png', titulo: H, personaje: H }];
  l.eventos = [{ titulo: H, inicio: d.t + 3600000, enlace: ATRIBUTO }, { titulo: H, inicio: d.t - 60000 }];
  Object.assign(d.estado, { picoHoy: H, picoSemana: H, civiles: H, horasGrafica: H, cuerpos: [{ siglas: H, servicio: H }] });
  d.novedades = [{ fecha: d.t, titulo: H, intro: H, texto: `**${H}**\n- ${H} **${H}**\n# ${H}`, foto: 'https://toravelkelvane.es/fotos/' + ATRIBUTO },
    { fecha: d.t - 1000, titulo: H, intro: '', texto: `- ${H}` }];
  d.conexion = H;
  d.carpetaFivem = H;
  d.version = H;
  const c = d.cuenta;
  c.usuario = { nombre: H, avatar: 'https://cdn.discordapp.com/avatars/' + ATRIBUTO };
  c.area.dentro = { personaje: H };
  c.area.personajes = [{ nombre: H, cuerpo: { clave: H, nombre: H }, placa: H, rango: H, rangos: [H, ATRIBUTO], rangoIndice: 0, segundos: 1, servicioMes: 1 },
    { nombre: H, trabajo: H, ultimo: d.t }];
  c.area.sanciones = [{ estado: H, nivel: H, nivelNombre: H, nombre: H, motivo: H, fecha: d.t }];
  c.area.escala = { verde: H, amarilla: H, roja: H };
  return d;
}

const inyectado = (p) => p.evaluate(() => ({
  pwned: window.__pwned === 1,
  img: document.querySelectorAll('img[src="x"]').length,
  manejadores: document.querySelectorAll('[onerror],[onmouseover],[data-x]').length
}));

describe('escaping', () => {
  it('hostile texts of the record are shown as text in every view and never become markup', async () => {
    const d = hostil(e.datos());
    const mods = { ok: true, carpeta: H, archivos: [{ nombre: H, carpeta: H, tipo: 'riesgo', bytes: 10, esCarpeta: false }] };
    const p = await e.abrir({ respuestas: { datos: d, ajustes: { manual: true }, cuenta_refrescar: d.cuenta, fivem_mods: mods,
      fivem_limpiar: { ok: false, error: H }, reporte: { ok: false, error: H } } });
    for (const vista of ['novedades', 'eventos', 'cuenta', 'ayuda', 'ajustes', 'inicio']) {
      await p.locator(`.menu-item[data-vista="${vista}"]`).click();
    }
    await p.locator('.menu-item[data-vista="novedades"]').click();
    await p.locator('.novedad-item[data-novedad="1"]').click();
    await p.locator('.menu-item[data-vista="ayuda"]').click();
    await p.locator('#revisar-mods').click();
    await p.locator('#limpiar-cache').click();
    await p.locator('#enviar-reporte').click();
    await esperarMostrado(p, '#pie-foto');
    assert.deepEqual(await inyectado(p), { pwned: false, img: 0, manejadores: 0 });

    assert.equal(await texto(p, '#novedad-detalle h2'), H);
    assert.equal(await texto(p, '.novedad-item[data-novedad="0"] b'), H);
    assert.equal(await texto(p, '#lado-evento .lado-titulo'), H);
    assert.equal(await texto(p, '#eventos h3'), H);
    assert.equal(await p.getAttribute('#eventos [data-abrir]', 'data-abrir'), ATRIBUTO);
    assert.equal(await texto(p, '#pie-foto b'), H);
    assert.equal(await texto(p, '.perfil h2'), H);
    assert.equal(await texto(p, '.personaje-cabeza b'), H);
    assert.equal(await p.getAttribute('.escalera i:nth-child(2)', 'title'), ATRIBUTO);
    assert.equal(await texto(p, '.sancion-nivel'), H);
    assert.equal(await texto(p, '.mod code'), H + '\\' + H);
    assert.equal(await texto(p, '#resultado-cache'), H);
    assert.equal(await texto(p, '#resultado-reporte'), H);
    assert.equal(await texto(p, '#info-conexion'), H);
    // A news body keeps its own headings and bold, built around escaped text.
    assert.equal(await p.evaluate(() => document.querySelector('.novedad-texto').innerHTML), '<ul><li>&lt;img src=x onerror="window.__pwned=1"&gt;"\'&amp;&lt;b&gt;</li></ul>');
    // Unknown service keys and levels fall back to the grey and blue of the tables.
    assert.equal(await p.evaluate(() => document.querySelector('.personaje').style.getPropertyValue('--color')), '#4677ff');
  });

  it('picture addresses lose their double quotes before they reach a style value', async () => {
    const d = hostil(e.datos());
    const p = await e.abrir({ respuestas: { datos: d, ajustes: { manual: true }, cuenta_refrescar: d.cuenta } });
    await p.locator('#pie-foto').waitFor();
    const estilos = await p.evaluate(() => ({
      fondo: document.getElementById('fondo-b').style.backgroundImage,
      menu: document.getElementById('menu-avatar').style.backgroundImage,
      perfil: document.querySelector('.perfil .avatar') && document.querySelector('.perfil .avatar').getAttribute('style'),
      noticia: document.querySelector('.novedad-cabecera').style.getPropertyValue('--foto')
    }));
    // Each is still one url() whose text is the address without its quotes.
    assert.match(estilos.fondo, /^url\("http:\/\/127\.0\.0\.1:\d+\/img\/fondo\.jpg\?semana=1\),url\(https:\/\/otro\.example\/x\.png"\)$/);
    assert.equal(estilos.menu, 'url("https://cdn.discordapp.com/avatars/x onmouseover=window.__pwned=1 data-x=")');
    assert.equal(estilos.noticia, 'url("https://toravelkelvane.es/fotos/x onmouseover=window.__pwned=1 data-x=")');
    assert.deepEqual(await inyectado(p), { pwned: false, img: 0, manejadores: 0 });
  });
});

describe('content security policy', () => {
  let otro;
  before(async () => {
    otro = createServer((req, res) => res.writeHead(200, { 'Content-Type': 'image/png', 'Access-Control-Allow-Origin': '*' }).end());
    await new Promise((ok) => otro.listen(0, '127.0.0.1', ok));
  });
  after(() => new Promise((ok) => otro.close(ok)));

  it('carries the directives the core sends', async () => {
    const p = await e.abrir({ respuestas: { datos: null } });
    assert.equal(await p.getAttribute('meta[http-equiv="Content-Security-Policy"]', 'content'),
      "connect-src tkvl://localhost; default-src 'none'; font-src 'self'; " +
      "img-src 'self' data: https://toravelkelvane.es https://cdn.discordapp.com http://127.0.0.1:3090; " +
      "script-src 'self'; style-src 'self' 'unsafe-inline'");
    // The page itself needs no inline script or handler.
    assert.deepEqual(await p.evaluate(() => ({
      scripts: [...document.scripts].map((s) => s.getAttribute('src')),
      manejadores: [...document.querySelectorAll('*')].filter((el) => [...el.attributes].some((a) => a.name.startsWith('on'))).length
    })), { scripts: ['puente.js', 'app.js'], manejadores: 0 });
  });

  it('blocks inline scripts, outside connections and pictures from other hosts', async () => {
    const p = await e.abrir({ respuestas: { datos: null }, reloj: false });
    const puerto = otro.address().port;
    const r = await p.evaluate(async (puerto) => {
      const bloqueado = [];
      document.addEventListener('securitypolicyviolation', (v) => bloqueado.push(v.violatedDirective + ' ' + v.blockedURI));
      const cargar = (src) => new Promise((ok) => { const i = new Image(); i.onload = () => ok('carga'); i.onerror = () => ok('falla'); i.src = src; });
      const s = document.createElement('script');
      s.textContent = 'window.__inline = 1';
      document.body.appendChild(s);
      const d = document.createElement('div');
      d.setAttribute('onclick', 'window.__manejador = 1');
      document.body.appendChild(d);
      d.click();
      const pedido = await fetch(`http://127.0.0.1:${puerto}/`).then(() => 'permitido', () => 'bloqueado');
      const imagenes = {
        propia: await cargar('img/logo.png'),
        data: await cargar('data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7'),
        otroPuerto: await cargar(`http://127.0.0.1:${puerto}/x.png`)
      };
      await new Promise((ok) => setTimeout(ok, 50));
      return { inline: window.__inline, manejador: window.__manejador, pedido, imagenes, bloqueado };
    }, puerto);
    assert.equal(r.inline, undefined);
    assert.equal(r.manejador, undefined);
    assert.equal(r.pedido, 'bloqueado');
    assert.deepEqual(r.imagenes, { propia: 'carga', data: 'carga', otroPuerto: 'falla' });
    assert.ok(r.bloqueado.some((b) => b.startsWith('img-src') && b.includes(String(puerto))), r.bloqueado.join('\n'));
    assert.ok(r.bloqueado.some((b) => b.startsWith('connect-src')), r.bloqueado.join('\n'));
  });
});
