// Shared harness of the page tests: a static server for ui/, the system chromium,
// JSON fixtures and a fake of the shell's page-side interface (window.__TKVL__).
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { readFileSync, existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const aqui = dirname(fileURLToPath(import.meta.url));
export const RAIZ = resolve(aqui, '..', '..');
const UI = join(RAIZ, 'ui');
const FIXTURES = join(aqui, 'fixtures');
export const CAPTURAS = join(RAIZ, 'build', 'capturas');

// Saturday 4 April 2026, 18:00 in Madrid: every fixture time is relative to it.
export const AHORA = Date.UTC(2026, 3, 4, 16, 0, 0);

const TIPOS = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.json': 'application/json'
};

function servirCarpeta(carpeta, ruta, res) {
  const archivo = normalize(join(carpeta, ruta));
  if (!archivo.startsWith(carpeta + sep) || !existsSync(archivo)) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': TIPOS[extname(archivo)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
  res.end(readFileSync(archivo));
}

// Joins a list of page sources with the build's own joiner (herramientas/juntar.cmake);
// throws with the joiner's message when it refuses.
export function juntar(lista, salida) {
  execFileSync('cmake', [`-DLISTA=${lista}`, `-DSALIDA=${salida}`, '-P', join(RAIZ, 'herramientas', 'juntar.cmake')],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  return readFileSync(salida, 'utf8');
}

// The joined files, served as the build serves them.
const JUNTOS = { '/app.js': join(UI, 'js', 'app.lista'), '/estilo.css': join(UI, 'css', 'estilo.lista') };

// ui/ at the root, test pictures under /prueba/. Port chosen by the system.
export async function servidor() {
  const carpeta = mkdtempSync(join(tmpdir(), 'tkvl-pagina-'));
  const juntos = {};
  for (const [ruta, lista] of Object.entries(JUNTOS)) juntos[ruta] = juntar(lista, join(carpeta, ruta.slice(1)));
  const srv = createServer((req, res) => {
    const ruta = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (Object.prototype.hasOwnProperty.call(juntos, ruta)) {
      res.writeHead(200, { 'Content-Type': TIPOS[extname(ruta)], 'Cache-Control': 'no-store' }).end(juntos[ruta]);
    } else if (ruta.startsWith('/prueba/')) servirCarpeta(FIXTURES, ruta.slice('/prueba/'.length), res);
    else servirCarpeta(UI, ruta === '/' ? 'index.html' : ruta.slice(1), res);
  });
  await new Promise((ok) => srv.listen(0, '127.0.0.1', ok));
  const cerrar = async () => {
    await new Promise((ok) => srv.close(ok));
    rmSync(carpeta, { recursive: true, force: true });
  };
  return { origen: `http://127.0.0.1:${srv.address().port}`, cerrar };
}

export async function navegador() {
  const ruta = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  return chromium.launch({ executablePath: ruta, headless: true, args: ['--no-sandbox', '--disable-gpu'] });
}

const UNIDADES = { s: 1000, m: 60000, h: 3600000, d: 86400000 };

// Fixture strings "{ahora±N<unit>}" become times in ms; "{origen}" the server's origin.
function revivir(valor, origen) {
  if (typeof valor === 'string') {
    const t = /^\{ahora(?:([+-]\d+(?:\.\d+)?)([smhd]))?\}$/.exec(valor);
    if (t) return AHORA + (t[1] ? Number(t[1]) * UNIDADES[t[2]] : 0);
    return valor.split('{origen}').join(origen);
  }
  if (Array.isArray(valor)) return valor.map((v) => revivir(v, origen));
  if (valor && typeof valor === 'object') {
    const r = {};
    for (const [k, v] of Object.entries(valor)) r[k] = revivir(v, origen);
    return r;
  }
  return valor;
}

export function fixture(nombre, origen) {
  return revivir(JSON.parse(readFileSync(join(FIXTURES, nombre + '.json'), 'utf8')), origen);
}

// The page's commands, read from the core's one list (`comandos_pagina`), and the key each
// needs in its arguments (shared with the core's dispatch test, which checks it).
export function comandosPagina() {
  const cabecera = readFileSync(join(RAIZ, 'src', 'nucleo', 'configuracion.hpp'), 'utf8');
  const lista = /\bcomandos_pagina\s*=[^{]*\{([^}]*)\}/.exec(cabecera);
  const nombres = lista ? [...lista[1].matchAll(/"([^"]*)"/g)].map((m) => m[1]) : [];
  if (!nombres.length) throw new Error('no se encuentra comandos_pagina en src/nucleo/configuracion.hpp');
  return nombres;
}
export const CLAVES = JSON.parse(readFileSync(join(RAIZ, 'tests', 'soporte', 'argumentos.json'), 'utf8'));

// The fake shell. `respuestas` maps a command to its reply: a JSON value, {rechazo: text}
// for a refusal, or {manual: true} to hold the reply until the test gives it.
function falsoShell({ respuestas, comandos, claves }) {
  const llamadas = [];
  const oyentes = {};
  const pendientes = {};
  window.__llamadas = llamadas;
  window.__emitir = (evento, payload) => {
    (oyentes[evento] || []).forEach((fn) => fn({ evento, payload: JSON.parse(JSON.stringify(payload)) }));
  };
  window.__responder = (comando, valor, rechazo) => {
    const p = (pendientes[comando] || []).shift();
    if (!p) throw new Error('nada pendiente para ' + comando);
    if (rechazo) p.no(rechazo); else p.si(JSON.parse(JSON.stringify(valor)));
  };
  window.__TKVL__ = {
    invocar(comando, argumentos) {
      // The channel carries JSON: what the page sends is what the core would see.
      const args = argumentos === undefined ? undefined : JSON.parse(JSON.stringify(argumentos));
      llamadas.push({ comando, argumentos: args });
      // Like the shell: unknown commands and missing argument keys are refused.
      const clave = Object.prototype.hasOwnProperty.call(claves, comando) ? claves[comando] : null;
      if (!comandos.includes(comando)) return Promise.reject('el comando ' + comando + ' no existe');
      if (clave && !(args && Object.prototype.hasOwnProperty.call(args, clave))) return Promise.reject('falta el argumento ' + clave);
      const r = Object.prototype.hasOwnProperty.call(respuestas, comando) ? respuestas[comando] : null;
      if (r && r.manual) return new Promise((si, no) => (pendientes[comando] = pendientes[comando] || []).push({ si, no }));
      if (r && typeof r.rechazo === 'string') return Promise.reject(r.rechazo);
      return Promise.resolve(JSON.parse(JSON.stringify(r)));
    },
    escuchar(evento, fn) {
      llamadas.push({ comando: 'escuchar', argumentos: { evento } });
      (oyentes[evento] = oyentes[evento] || []).push(fn);
      return Promise.resolve(() => {});
    },
    arrastrar() {
      llamadas.push({ comando: 'arrastrar' });
      const r = respuestas.arrastrar;
      return r && r.rechazo ? Promise.reject(r.rechazo) : Promise.resolve();
    }
  };
}

// Opens the page with the given command replies. `reloj` installs Playwright's clock at AHORA.
export async function abrirPagina(contexto, origen, { respuestas = {}, reloj = true } = {}) {
  const pagina = await contexto.newPage();
  const errores = [];
  pagina.on('pageerror', (e) => errores.push(String(e)));
  pagina.errores = errores;
  if (reloj) {
    // Time stands still at AHORA until a test moves it.
    await pagina.clock.install({ time: AHORA - 60000 });
    await pagina.clock.pauseAt(AHORA);
  }
  await pagina.addInitScript(falsoShell, { respuestas, comandos: comandosPagina(), claves: CLAVES });
  await pagina.addInitScript(`window.__leer = ${leer.toString()};`);
  await pagina.goto(origen + '/index.html');
  await pagina.waitForFunction(() => window.__llamadas.some((l) => l.comando === 'datos'));
  // A separate task: the start-up reply has been painted by then.
  await asentar(pagina);
  return pagina;
}

// Pictures of the web site and of the chat service's content host are answered from the
// fixtures; nothing ever leaves 127.0.0.1.
const FUERA = { 'https://toravelkelvane.es': '/fotos/', 'https://cdn.discordapp.com': '/avatars/' };

export async function nuevoContexto(browser, ancho = 1240, alto = 760) {
  const ctx = await browser.newContext({ viewport: { width: ancho, height: alto }, locale: 'es-ES', timezoneId: 'Europe/Madrid' });
  await ctx.route((u) => u.hostname !== '127.0.0.1', (ruta) => {
    const u = new URL(ruta.request().url());
    const prefijo = FUERA[u.origin];
    const archivo = prefijo && u.pathname.startsWith(prefijo) ? join(FIXTURES, u.pathname.slice(prefijo.length)) : null;
    if (archivo && archivo.startsWith(FIXTURES + sep) && existsSync(archivo)) {
      return ruta.fulfill({ status: 200, contentType: TIPOS[extname(archivo)], body: readFileSync(archivo) });
    }
    return ruta.abort();
  });
  return ctx;
}

export const llamadas = (pagina, comando) =>
  pagina.evaluate((c) => window.__llamadas.filter((l) => !c || l.comando === c), comando);
export const emitir = (pagina, evento, payload) => pagina.evaluate(([e, p]) => window.__emitir(e, p), [evento, payload]);
export const responder = (pagina, comando, valor, rechazo) =>
  pagina.evaluate(([c, v, r]) => window.__responder(c, v, r), [comando, valor, rechazo]);
// Lets promise callbacks run (the fake's replies resolve in microtasks).
export const asentar = (pagina) => pagina.evaluate(() => new Promise((ok) => queueMicrotask(ok)));

export async function captura(pagina, nombre) {
  mkdirSync(CAPTURAS, { recursive: true });
  await pagina.screenshot({ path: join(CAPTURAS, nombre + '.png'), animations: 'disabled' });
}

// One server and one browser per test file; every page's context is closed after its
// test, and a script error on any page fails that test.
export function entorno(hooks) {
  const e = { contextos: [], paginas: [] };
  hooks.before(async () => {
    e.srv = await servidor();
    e.origen = e.srv.origen;
    e.browser = await navegador();
  });
  hooks.after(async () => {
    if (e.browser) await e.browser.close();
    if (e.srv) await e.srv.cerrar();
  });
  hooks.afterEach(async () => {
    const errores = e.paginas.flatMap((p) => p.errores);
    await Promise.all(e.contextos.map((c) => c.close()));
    e.contextos = [];
    e.paginas = [];
    if (errores.length) throw new Error('errores en la página: ' + errores.join('; '));
  });
  e.datos = (nombre = 'datos-completo') => fixture(nombre, e.origen);
  e.abrir = async (opciones = {}) => {
    const ctx = await nuevoContexto(e.browser, opciones.ancho, opciones.alto);
    e.contextos.push(ctx);
    const p = await abrirPagina(ctx, e.origen, opciones);
    e.paginas.push(p);
    return p;
  };
  return e;
}

// The element's text nodes, trimmed and joined by one blank (textContent, not innerText,
// which would apply the style's capitals).
function leer(el) {
  const partes = [];
  const w = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
  while (w.nextNode()) {
    const t = w.currentNode.textContent.replace(/\s+/g, ' ').trim();
    if (t) partes.push(t);
  }
  return partes.join(' ');
}
export const texto = (pagina, selector) =>
  pagina.evaluate((s) => {
    const el = document.querySelector(s);
    return el ? window.__leer(el) : null;
  }, selector);
export const textos = (pagina, selector) =>
  pagina.evaluate((s) => [...document.querySelectorAll(s)].map((el) => window.__leer(el)), selector);
// Shown: neither the element nor an ancestor carries the attribute `hidden`.
export const mostrado = (pagina, selector) =>
  pagina.evaluate((s) => {
    const el = document.querySelector(s);
    if (!el) throw new Error('no existe ' + s);
    return !el.closest('[hidden]');
  }, selector);
export const esperarMostrado = (pagina, selector) =>
  pagina.waitForFunction((s) => { const el = document.querySelector(s); return !!el && !el.closest('[hidden]'); }, selector, { polling: 20 });
export const copia = (v) => JSON.parse(JSON.stringify(v));

// Boxes whose painted content must stay inside them: every text and element within a box,
// once cut by the clipping boxes on its way up, lies inside it. Returns what spills out.
export const derrames = (p) => p.evaluate(() => {
  const CAJAS = '.tarjeta, .dock > *, .dock, .digitos > div, .burbuja, .menu-item, .menu-cuenta, button, .chip, .insignia, ' +
    '.cifra, .aviso, .pie-foto, .inicio-principal, .inicio-lado, .estado-cabeza, .interruptor, .ajustes-info > div, .mod, .vista-cabeza, ' +
    '.perfil-texto, .evento-texto, .personaje-cabeza, .sancion-texto, .estado-jugadores, .estado-picos, .herramienta-texto, .novedad-item > *';
  const visible = (el) => !el.closest('[hidden]') && (!el.closest('.vista') || el.closest('.vista').classList.contains('activa'));
  const recortar = (r, c) => ({ left: Math.max(r.left, c.left), right: Math.min(r.right, c.right), top: Math.max(r.top, c.top), bottom: Math.min(r.bottom, c.bottom) });
  const vacio = (r) => r.right - r.left < 0.5 || r.bottom - r.top < 0.5;
  const fuera = [];
  for (const caja of document.querySelectorAll(CAJAS)) {
    if (!visible(caja)) continue;
    const borde = caja.getBoundingClientRect();
    if (vacio(borde)) continue;
    const w = document.createTreeWalker(caja, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
    while (w.nextNode()) {
      const n = w.currentNode;
      let rects;
      if (n.nodeType === Node.TEXT_NODE) {
        if (!n.textContent.trim()) continue;
        const rango = document.createRange();
        rango.selectNodeContents(n);
        rects = [...rango.getClientRects()];
      } else rects = [n.getBoundingClientRect()];
      // Clipped by the boxes between it and the box (an ellipsis, a scrolling list).
      for (let a = n.parentElement; a && a !== caja; a = a.parentElement) {
        const s = getComputedStyle(a);
        if (s.overflowX !== 'visible' || s.overflowY !== 'visible') rects = rects.map((r) => recortar(r, a.getBoundingClientRect()));
      }
      const s = getComputedStyle(caja);
      if (s.overflowX !== 'visible' || s.overflowY !== 'visible') continue;
      // A text's box is its font's full height, which a tight line height lets stand out a little.
      const alto = n.nodeType === Node.TEXT_NODE ? parseFloat(getComputedStyle(n.parentElement).fontSize) * 0.3 : 1;
      for (const r of rects) {
        if (vacio(r)) continue;
        if (r.left < borde.left - 1 || r.right > borde.right + 1 || r.top < borde.top - alto || r.bottom > borde.bottom + alto) {
          fuera.push(`${caja.id || caja.className} ⊅ ${(n.nodeType === Node.TEXT_NODE ? '"' + n.textContent.slice(0, 30) + '"' : n.tagName + '.' + n.className)}`);
          break;
        }
      }
    }
  }
  // Content wider than a box that clips it without an ellipsis (clamped boxes end in one).
  for (const el of document.querySelectorAll('body *')) {
    if (!visible(el)) continue;
    const s = getComputedStyle(el);
    if (s.overflowX === 'hidden' && s.textOverflow !== 'ellipsis' && s.webkitLineClamp === 'none' && !el.matches('.fondos, .franja, .progreso, .ocupacion')
      && el.scrollWidth > el.clientWidth + 1) fuera.push('recortado ' + (el.id || el.className));
  }
  return [...new Set(fuera)];
});

// Shown parts of the dock, and the caption against the start view's cards: no overlaps.
export const solapes = (p) => p.evaluate(() => {
  const shown = (el) => el && !el.closest('[hidden]');
  const corta = (a, b) => a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 && b.top < a.bottom - 1;
  const r = [];
  const dock = [...document.querySelectorAll('.dock > *')].filter(shown);
  for (let i = 0; i < dock.length; i++) for (let j = i + 1; j < dock.length; j++) {
    if (corta(dock[i].getBoundingClientRect(), dock[j].getBoundingClientRect())) r.push(dock[i].id + ' × ' + dock[j].id);
  }
  // Side by side in a row or a grid, boxes never cover one another.
  for (const fila of document.querySelectorAll('body *')) {
    if (!shown(fila) || (fila.closest('.vista') && !fila.closest('.vista').classList.contains('activa'))) continue;
    const s = getComputedStyle(fila);
    if (!/flex|grid/.test(s.display) || s.flexDirection.startsWith('column') && s.display.includes('flex')) continue;
    const hijos = [...fila.children].filter((h) => shown(h) && !/absolute|fixed/.test(getComputedStyle(h).position))
      .map((h) => [h, h.getBoundingClientRect()]).filter(([, b]) => b.width > 0 && b.height > 0);
    for (let i = 0; i < hijos.length; i++) for (let j = i + 1; j < hijos.length; j++) {
      if (corta(hijos[i][1], hijos[j][1])) r.push((fila.id || fila.className) + ': ' + hijos[i][0].className + ' × ' + hijos[j][0].className);
    }
  }
  const pie = document.getElementById('pie-foto');
  if (shown(pie) && document.getElementById('v-inicio').classList.contains('activa')) {
    for (const c of document.querySelectorAll('.inicio .tarjeta, .inicio .logo, .inicio .lema')) {
      if (shown(c) && corta(pie.getBoundingClientRect(), c.getBoundingClientRect())) r.push('pie-foto × ' + (c.id || c.className));
    }
    const vista = document.getElementById('v-inicio').getBoundingClientRect();
    const rp = pie.getBoundingClientRect();
    if (rp.left < vista.left || rp.right > vista.right) r.push('pie-foto fuera de la vista');
  }
  return r;
});
