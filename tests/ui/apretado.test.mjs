// Crowded windows: every view at the default and the smallest size, with a rich, an empty
// and a very long record. Nothing may spill out of its box, the dock's parts and the photo
// caption keep their own places. Captures: build/capturas/<view>-<record>-<size>.png.
import { describe, it, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { entorno, captura, emitir, asentar, derrames, solapes } from './soporte.mjs';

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
