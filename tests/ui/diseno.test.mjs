// Layout rules of the style sheet at the window's sizes, component states, fonts, and
// captures of the main views (build/capturas/*.png).
import { describe, it, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { entorno, captura, emitir, asentar } from './soporte.mjs';

const e = entorno({ before, after, afterEach });

const medidas = (p) => p.evaluate(() => {
  const ancho = (s) => Math.round(document.querySelector(s).getBoundingClientRect().width);
  const alto = (s) => Math.round(document.querySelector(s).getBoundingClientRect().height);
  const columnas = (s) => getComputedStyle(document.querySelector(s)).gridTemplateColumns.split(' ').length;
  return {
    menu: ancho('.menu'), lado: ancho('.inicio-lado'), logo: ancho('.logo'), franja: ancho('.franja'),
    grafica: alto('.grafica svg'), izquierda: getComputedStyle(document.querySelector('.inicio')).paddingLeft,
    cifras: columnas('.cifras'), enlaces: columnas('.enlaces-rejilla'), barra: alto('.barra'), dock: alto('.dock'),
    dockAbajo: Math.round(document.querySelector('.dock').getBoundingClientRect().bottom),
    desborda: document.documentElement.scrollHeight > innerHeight || document.documentElement.scrollWidth > innerWidth
  };
});

describe('layout', () => {
  const TAMANOS = [
    [1240, 760, { menu: 216, lado: 330, logo: 260, franja: 260, grafica: 64, izquierda: '48px', cifras: 4, enlaces: 4 }],
    [1160, 760, { menu: 196, lado: 290, logo: 260, franja: 260, grafica: 64, izquierda: '36px', cifras: 2, enlaces: 2 }],
    [1240, 700, { menu: 216, lado: 330, logo: 220, franja: 220, grafica: 48, izquierda: '48px', cifras: 4, enlaces: 4 }],
    [1040, 640, { menu: 196, lado: 290, logo: 220, franja: 220, grafica: 48, izquierda: '36px', cifras: 2, enlaces: 2 }]
  ];
  for (const [ancho, alto, espera] of TAMANOS) {
    it(`at ${ancho} × ${alto}`, async () => {
      const d = e.datos();
      const p = await e.abrir({ respuestas: { datos: d, cuenta_refrescar: { manual: true } }, ancho, alto });
      await p.locator('#menu-cuenta').click();
      const m = await medidas(p);
      for (const [k, v] of Object.entries(espera)) assert.equal(m[k], v, k);
      assert.equal(m.barra, 38);
      assert.equal(m.dock, 76);
      assert.equal(m.dockAbajo, alto);
      assert.equal(m.desborda, false);
    });
  }
});

describe('component states', () => {
  it('a disabled connect button is grey whatever its other classes; enabled ones follow them', async () => {
    const p = await e.abrir({ respuestas: { datos: e.datos() } });
    const fondo = (clases, desactivado) => p.evaluate(([c, dis]) => {
      const b = document.getElementById('conectar');
      b.className = c;
      b.disabled = dis;
      document.getAnimations().forEach((a) => a instanceof CSSTransition && a.finish());
      const s = getComputedStyle(b);
      return [s.backgroundImage === 'none' ? s.backgroundColor : s.backgroundImage, s.color, s.boxShadow];
    }, [clases, desactivado]);
    for (const c of ['boton-conectar', 'boton-conectar apagado', 'boton-conectar pruebas']) {
      assert.deepEqual(await fondo(c, true), ['rgb(44, 48, 60)', 'rgb(135, 144, 162)', 'none'], c);
    }
    assert.match((await fondo('boton-conectar', false))[0], /rgb\(239, 52, 52\).*rgb\(200, 31, 31\)/);
    assert.deepEqual((await fondo('boton-conectar apagado', false)).slice(0, 1)[0].match(/rgb\([^)]+\)/g), ['rgb(90, 42, 42)', 'rgb(74, 33, 33)']);
    assert.equal((await fondo('boton-conectar apagado', false))[2], 'none');
    assert.deepEqual((await fondo('boton-conectar pruebas', false))[0].match(/rgb\([^)]+\)/g), ['rgb(160, 122, 0)', 'rgb(125, 95, 0)']);
  });

  it('the attribute hidden wins over any display of the style sheet', async () => {
    const p = await e.abrir({ respuestas: { datos: e.datos() } });
    const r = await p.evaluate(() => ['.boton-conectar', '.menu-item', '.estado', '.marco', '.vista.activa'].map((s) => {
      const el = document.querySelector(s);
      el.hidden = true;
      return getComputedStyle(el).display;
    }));
    assert.deepEqual(r, ['none', 'none', 'none', 'none', 'none']);
  });

  it('switches, dots and the active menu item take their look from the state', async () => {
    const p = await e.abrir({ respuestas: { datos: e.datos() } });
    const r = await p.evaluate(() => {
      document.getAnimations().forEach((a) => a instanceof CSSTransition && a.finish());
      const pista = (clave) => {
        const el = document.querySelector(`[data-ajuste="${clave}"] + .interruptor-pista`);
        return [getComputedStyle(el).backgroundColor, getComputedStyle(el, '::after').transform];
      };
      const punto = (clase) => {
        const el = document.createElement('span');
        el.className = 'punto ' + clase;
        document.body.appendChild(el);
        const s = getComputedStyle(el);
        return [s.backgroundColor, s.animationName, s.animationDuration, s.width];
      };
      return {
        encendido: pista('avisos'), apagado: pista('inicioWindows'),
        ok: punto('p-ok'), mal: punto('p-mal'), aviso: punto('p-aviso'), cargando: punto('p-cargando'), sinDatos: punto('p-apagado'),
        activo: getComputedStyle(document.querySelector('.menu-item.activo')).color
      };
    });
    assert.deepEqual(r.encendido, ['rgb(224, 43, 43)', 'matrix(1, 0, 0, 1, 20, 0)']);
    assert.deepEqual(r.apagado, ['rgb(29, 34, 48)', 'none']);
    assert.deepEqual(r.ok, ['rgb(34, 197, 94)', 'latido', '2s', '10px']);
    assert.deepEqual(r.mal, ['rgb(224, 43, 43)', 'none', '0s', '10px']);
    assert.deepEqual(r.aviso, ['rgb(245, 196, 0)', 'none', '0s', '10px']);
    assert.deepEqual(r.cargando, ['rgb(143, 152, 171)', 'latido', '1s', '10px']);
    assert.deepEqual(r.sinDatos, ['rgb(91, 99, 117)', 'none', '0s', '10px']);
    assert.equal(r.activo, 'rgb(255, 255, 255)');
  });

  it('the embedded files are all there, the pictures at their sizes', async () => {
    const p = await e.abrir({ respuestas: { datos: null }, reloj: false });
    const r = await p.evaluate(async () => {
      const tamano = (src) => new Promise((ok) => { const i = new Image(); i.onload = () => ok(i.naturalWidth + '×' + i.naturalHeight); i.onerror = () => ok('falta'); i.src = src; });
      return { logo: await tamano('img/logo.png'), fondo: await tamano('img/fondo.jpg') };
    });
    assert.deepEqual(r, { logo: '640×429', fondo: '1540×870' });
    for (const ruta of ['/index.html', '/puente.js', '/app.js', '/estilo.css', '/fuentes/barlow-latin-400-normal.woff2',
      '/fuentes/barlow-latin-500-normal.woff2', '/fuentes/barlow-semi-condensed-latin-600-normal.woff2',
      '/fuentes/barlow-semi-condensed-latin-700-normal.woff2', '/fuentes/barlow-semi-condensed-latin-800-normal.woff2']) {
      assert.equal((await p.request.get(e.origen + ruta)).status(), 200, ruta);
    }
  });

  it('the page uses its own Barlow fonts', async () => {
    const p = await e.abrir({ respuestas: { datos: e.datos() }, reloj: false });
    const r = await p.evaluate(async () => {
      await document.fonts.ready;
      await Promise.all([document.fonts.load('400 15px Barlow'), document.fonts.load('800 20px "Barlow Semi Condensed"')]);
      return {
        cargadas: [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family.replace(/"/g, '') + ' ' + f.weight).sort(),
        cuerpo: getComputedStyle(document.body).fontFamily,
        boton: getComputedStyle(document.getElementById('conectar')).fontFamily,
        fuera: performance.getEntriesByType('resource').map((x) => x.name).filter((n) => !n.startsWith(location.origin + '/'))
      };
    });
    // Everything but the record's own pictures comes from the page's origin.
    assert.deepEqual(r.fuera.sort(), ['https://cdn.discordapp.com/avatars/avatar.svg', 'https://toravelkelvane.es/fotos/foto-2.svg']);
    assert.ok(r.cargadas.includes('Barlow 400'), r.cargadas.join());
    assert.ok(r.cargadas.includes('Barlow Semi Condensed 800 900'), r.cargadas.join());
    assert.match(r.cuerpo, /^Barlow,/);
    assert.match(r.boton, /^"Barlow Semi Condensed"/);
  });
});

describe('captures', () => {
  // Elements that cut their text with an ellipsis, and the background layers, may be wider inside.
  const desborde = (p, v) => p.evaluate((v) => [...document.querySelectorAll(`#v-${v}, #v-${v} *`)]
    .filter((el) => el.scrollWidth > el.clientWidth + 1 && getComputedStyle(el).overflowX !== 'visible'
      && !el.matches('.fondos, .mod code, .lado-texto, .novedad-resumen, .perfil-texto h2, .sancion-texto b, .personaje-cabeza b, .ajustes-info b'))
    .map((el) => el.tagName + '.' + el.className), v);

  for (const [ancho, alto, capturar] of [[1240, 760, true], [1040, 640, false]]) {
    it(`the main views fit the window at ${ancho} × ${alto}` + (capturar ? ' and are written to build/capturas' : ''), async () => {
      const d = e.datos();
      const p = await e.abrir({ ancho, alto, respuestas: { datos: d, ajustes: { manual: true }, cuenta_refrescar: { manual: true },
        fivem_mods: { ok: true, carpeta: 'C:\\FiveM.app', archivos: [
          { nombre: 'menu.asi', carpeta: 'plugins', tipo: 'riesgo', bytes: 5242880, esCarpeta: false },
          { nombre: 'reshade-shaders', carpeta: 'plugins', tipo: 'visual', bytes: null, esCarpeta: true }] } } });
      await p.locator('#pie-foto').waitFor();
      assert.deepEqual(await desborde(p, 'inicio'), []);
      if (capturar) await captura(p, 'inicio');
      for (const vista of ['novedades', 'eventos', 'cuenta', 'ajustes', 'ayuda']) {
        await p.locator(`.menu-item[data-vista="${vista}"]`).click();
        if (vista === 'ayuda') await p.locator('#revisar-mods').click();
        assert.deepEqual(await desborde(p, vista), [], vista);
        if (capturar) await captura(p, vista);
      }
    });
  }

  it('captures of the empty start, the launch box, the staff settings and the smallest window', async () => {
    const vacio = await e.abrir({ respuestas: { datos: e.datos('datos-vacio') } });
    await captura(vacio, 'inicio-vacio');
    await vacio.locator('.menu-item[data-vista="cuenta"]').click();
    await captura(vacio, 'cuenta-entrar');
    await vacio.locator('.menu-item[data-vista="novedades"]').click();
    await captura(vacio, 'novedades-vacio');

    const d = e.datos();
    d.launcher.aviso = '';
    delete d.launcher.apertura;
    d.estado.situacion = 'reiniciando';
    const p = await e.abrir({ respuestas: { datos: d, conectar: { ok: true, pruebas: false } } });
    await p.locator('#conectar').click();
    await asentar(p);
    await emitir(p, 'arranque', { fase: 'descargando', texto: 'Descargando la ciudad…', porcentaje: 85 });
    await emitir(p, 'actualizacion', { estado: 'descargando', version: '2.1.0', porcentaje: 64 });
    await p.locator('#pie-foto').waitFor();
    await captura(p, 'inicio-arranque');

    d.cuenta.area.staff = true;
    d.ajustes.modoDesarrollador = true;
    d.ajustes.servidorPruebas = true;
    await emitir(p, 'datos', d);
    await p.locator('.menu-item[data-vista="ajustes"]').click();
    await p.locator('.ajustes-info').scrollIntoViewIfNeeded();
    await captura(p, 'ajustes-staff');

    const pequena = await e.abrir({ respuestas: { datos: e.datos() }, ancho: 1040, alto: 640 });
    await pequena.locator('#pie-foto').waitFor();
    await captura(pequena, 'inicio-1040x640');
    const calma = e.datos();
    calma.launcher.aviso = '';
    calma.launcher.version = calma.version;
    await emitir(pequena, 'datos', calma);
    await captura(pequena, 'inicio-1040x640-sin-avisos');
    await pequena.locator('.menu-item[data-vista="ayuda"]').click();
    await pequena.locator('#reporte-titulo').fill('Se cierra al cargar la ciudad');
    await pequena.locator('.herramienta-reporte').scrollIntoViewIfNeeded();
    await captura(pequena, 'ayuda-reporte-1040x640');
  });
});
