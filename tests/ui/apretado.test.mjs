// Crowded windows: every view at the default and the smallest size, with a rich, an empty
// and a very long record. Nothing may spill out of its box, the dock's parts and the photo
// caption keep their own places. Captures: build/capturas/<view>-<record>-<size>.png.
import { describe, it, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { entorno, captura, emitir, asentar } from './soporte.mjs';

const e = entorno({ before, after, afterEach });

const LARGO = 'Supercalifragilisticoespialidoso';
const largo = (base, veces = 6) => base + ' ' + Array(veces).fill(LARGO).join(' ') + ' ' + LARGO.repeat(3);

// Every text the page paints, as long as a hostile or careless record could make it.
function recordLargo(d) {
  const l = d.launcher;
  l.lema = largo('Rol de emergencias');
  l.aviso = largo('Reinicio extraordinario', 12);
  l.apertura = d.t + 12345 * 86400000;
  l.fondos = l.fondos.map((f) => ({ ...f, titulo: largo('Patrulla', 4), personaje: largo('Lucía', 2) }));
  l.eventos = l.eventos.map((ev) => ({ ...ev, titulo: largo(ev.titulo, 8) }));
  Object.assign(d.estado, { jugadores: 12345, maximo: 99999, picoHoy: 123456, picoSemana: 1234567, civiles: 98765,
    cuerpos: d.estado.cuerpos.concat(Array.from({ length: 8 }, (_, i) => ({ siglas: 'CUERPO-LARGO-' + i, servicio: 1000 + i }))) });
  // Over a thousand new items: a four-digit badge.
  const plantilla = d.novedades[0];
  d.novedades = Array.from({ length: 1234 }, (_, i) => ({ ...plantilla, fecha: d.t - i * 1000, titulo: largo('Actualización ' + i, 3),
    intro: largo('La comisaría', 10), texto: '**' + largo('Titular') + '**\n- ' + largo('Punto', 10) }));
  d.conexion = largo('toravelkelvane.es:30120');
  d.carpetaFivem = 'C:\\Users\\' + LARGO.repeat(4) + '\\AppData\\Local\\FiveM\\FiveM.app';
  d.version = '2.0.1-' + LARGO;
  const a = d.cuenta.area;
  d.cuenta.usuario.nombre = largo('Lucía Ferrer', 2);
  a.dentro = { personaje: largo('Marta Ruiz', 2) };
  a.segundos = 40000000000;
  a.personajes = a.personajes.map((p) => ({ ...p, nombre: largo(p.nombre, 2), placa: 'CNP-' + '2231'.repeat(8),
    trabajo: largo('Taxista', 3), rango: p.rango && largo(p.rango, 2), rangos: p.rangos && p.rangos.concat(Array(20).fill('Rango')),
    cuerpo: p.cuerpo && { ...p.cuerpo, nombre: largo(p.cuerpo.nombre, 2) }, segundos: 40000000000 }));
  a.sanciones = a.sanciones.map((s) => ({ ...s, nombre: largo(s.nombre, 2), motivo: largo('Conducción', 4), nivelNombre: largo('Amarilla', 1) }));
  a.tickets = Array(1234).fill({ cerrado: false });
  return d;
}

const RECORDS = {
  rico: (e) => e.datos(),
  vacio: (e) => e.datos('datos-vacio'),
  largo: (e) => recordLargo(e.datos())
};

const MODS = (nombre) => ({ ok: true, carpeta: 'C:\\FiveM.app', archivos: [
  { nombre, carpeta: 'plugins', tipo: 'riesgo', bytes: 5242880, esCarpeta: false },
  { nombre: 'reshade-shaders', carpeta: 'plugins', tipo: 'visual', bytes: null, esCarpeta: true }] });

// Boxes whose painted content must stay inside them: every text and element within a box,
// once cut by the clipping boxes on its way up, lies inside it. Returns what spills out.
const derrames = (p) => p.evaluate(() => {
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
const solapes = (p) => p.evaluate(() => {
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

const VISTAS = ['inicio', 'novedades', 'eventos', 'cuenta', 'ayuda', 'ajustes'];

describe('crowded windows', () => {
  for (const [ancho, alto] of [[1240, 760], [1040, 640]]) {
    for (const registro of Object.keys(RECORDS)) {
      it(`every view fits at ${ancho} × ${alto} with the ${registro} record`, async () => {
        const d = RECORDS[registro](e);
        const nombreMod = registro === 'largo' ? LARGO.repeat(5) + '.asi' : 'menu.asi';
        const p = await e.abrir({ ancho, alto, respuestas: { datos: d, ajustes: { manual: true }, cuenta_refrescar: { manual: true },
          fivem_mods: MODS(nombreMod), conectar: { ok: true }, fivem_limpiar: { ok: false, error: largo('No se ha podido', 6) } } });
        if (registro !== 'vacio') {
          await p.locator('#pie-foto').waitFor();
          // The dock at its fullest: the launch box, then a message on top of it.
          await p.locator('#conectar').click();
          await asentar(p);
          await emitir(p, 'arranque', { fase: 'descargando', texto: registro === 'largo' ? largo('Descargando la ciudad', 6) : 'Descargando la ciudad…', porcentaje: 85 });
          await p.evaluate((t) => Dock.mensaje(t, 'error'), registro === 'largo' ? largo('No se ha podido entrar', 8) : 'No se ha podido abrir Discord.');
        }
        const tamano = `${ancho}x${alto}`;
        for (const vista of VISTAS) {
          await p.locator(`.menu-item[data-vista="${vista}"]`).click();
          // The view has slid in before its buttons are clicked: a click on a moving button is
          // retried with the list scrolled to another place each time.
          await p.waitForFunction((v) => {
            const s = getComputedStyle(document.getElementById('v-' + v));
            return s.opacity === '1' && s.transform === 'none';
          }, vista);
          if (vista === 'ayuda') {
            await p.locator('#revisar-mods').click();
            await p.locator('#limpiar-cache').click();
            await asentar(p);
          }
          await captura(p, `${vista}-${registro}-${tamano}`);
          assert.deepEqual(await derrames(p), [], vista);
          assert.deepEqual(await solapes(p), [], vista);
          // Scrolled to its end, the list still holds everything in its boxes, hidden inputs too.
          await p.evaluate(() => { for (const d of document.querySelectorAll('.vista.activa .desplazable')) d.scrollTop = d.scrollHeight; });
          assert.deepEqual(await derrames(p), [], vista + ' al final');
        }
      });
    }
  }
});
