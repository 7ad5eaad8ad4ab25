// The page's behaviour: text functions, settings, news mark, connect flow and launch box,
// update strip, sign-in and sign-out, navigation, backgrounds and countdown.
import { describe, it, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { entorno, abrirPagina, AHORA, texto, textos, mostrado, llamadas, emitir, responder, asentar, copia } from './soporte.mjs';

const e = entorno({ before, after, afterEach });

const ir = (p, vista) => p.locator(`.menu-item[data-vista="${vista}"]`).click();
const interruptor = (p, clave) => p.locator(`label.interruptor:has([data-ajuste="${clave}"])`);
const argumentos = async (p, comando) => (await llamadas(p, comando)).map((l) => l.argumentos);

describe('text and number functions', () => {
  it('cuando, horas, megas, masNueva and fecha give the texts of the page', async () => {
    const p = await e.abrir({ respuestas: { datos: null } });
    const m = 60000;
    const casos = await p.evaluate(([ahora, m]) => {
      const { cuando, horas, megas, masNueva, fecha, hora } = Formato;
      return {
        cuando: [29000, -29000, 30000, -30000, 90 * m, -47 * 60 * m, -3 * 1440 * m, 25 * 60 * m, 2 * 1440 * m - m, 59 * m + 29000]
          .map((d) => cuando(ahora + d, ahora)),
        horas: [59, 3600, 40000000, undefined, 7199].map(horas),
        megas: [0, 1572864, 1610612736, 1048575, 1536].map(megas),
        masNueva: [['2.1.0', '2.0.9'], ['2.0.1-beta.3', '2.0.1'], ['2.0.10', '2.0.9'], ['2.0.9', '2.0.10'], ['3', '2.9.9'], ['2.0.0', '2']]
          .map(([a, b]) => masNueva(a, b)),
        fecha: [fecha(0), fecha(undefined), fecha(ahora), fecha(ahora, { weekday: 'long', day: 'numeric', month: 'long' })],
        hora: [hora(ahora), hora(ahora - 9 * 3600000 - 5 * m)]
      };
    }, [AHORA, m]);
    assert.deepEqual(casos.cuando, ['ahora mismo', 'hace un momento', 'en 1 min', 'hace un momento', 'en 1 h 30 min',
      'hace 47 h', 'hace 3 días', 'en 25 h', 'en 47 h 59 min', 'en 59 min']);
    assert.deepEqual(casos.horas, ['1 min', '1 h', '11.111 h', '0 min', '1 h']);
    assert.deepEqual(casos.megas, ['1 KB', '2 MB', '1.5 GB', '1024 KB', '2 KB']);
    assert.deepEqual(casos.masNueva, [true, false, true, false, true, false]);
    assert.deepEqual(casos.fecha, ['', '', '4 de abril', 'sábado, 4 de abril']);
    assert.deepEqual(casos.hora, ['18:00', '08:55']);
  });
});

describe('settings', () => {
  it('each switch sends its key with the box\'s new state', async () => {
    const d = e.datos();
    const p = await e.abrir({ respuestas: { datos: d, ajustes: d.ajustes } });
    await ir(p, 'ajustes');
    for (const [clave, antes] of [['cerrarAlConectar', true], ['bandeja', true], ['avisos', true], ['inicioWindows', false],
      ['versionesPrueba', false], ['servidorPruebas', false]]) {
      await p.evaluate(() => { window.__llamadas.length = 0; });
      await interruptor(p, clave).click();
      assert.deepEqual(await argumentos(p, 'ajustes'), [{ cambios: { [clave]: !antes } }], clave);
    }
  });

  it('a settings reply replaces the record\'s settings and repaints the whole page', async () => {
    const d = e.datos();
    const p = await e.abrir({ respuestas: { datos: d, ajustes: { manual: true } } });
    await ir(p, 'ajustes');
    await interruptor(p, 'servidorPruebas').click();
    assert.equal(await texto(p, '#texto-conectar'), 'Entrar a la ciudad');
    await responder(p, 'ajustes', { ...d.ajustes, servidorPruebas: true });
    await asentar(p);
    assert.equal(await texto(p, '#texto-conectar'), 'Servidor de pruebas');
    assert.equal(await p.getAttribute('#conectar', 'class'), 'boton-conectar pruebas');
    // The core may refuse the change: the reply, not the click, decides the box.
    await interruptor(p, 'avisos').click();
    await responder(p, 'ajustes', { ...d.ajustes, servidorPruebas: true, avisos: true });
    await asentar(p);
    assert.equal(await p.locator('[data-ajuste="avisos"]').isChecked(), true);
  });

  it('Ctrl+Shift+D shows or hides the staff group on the settings view only', async () => {
    const d = e.datos();
    const p = await e.abrir({ respuestas: { datos: d, ajustes: { manual: true } } });
    await p.keyboard.press('Control+Shift+KeyD');
    assert.deepEqual(await argumentos(p, 'ajustes'), []);
    await ir(p, 'ajustes');
    await p.keyboard.press('Control+KeyD');
    await p.keyboard.press('Shift+KeyD');
    assert.deepEqual(await argumentos(p, 'ajustes'), []);
    await p.keyboard.press('Control+Shift+KeyD');
    assert.deepEqual(await argumentos(p, 'ajustes'), [{ cambios: { desarrolladorVisible: true } }]);
    await responder(p, 'ajustes', { ...d.ajustes, desarrolladorVisible: true });
    await asentar(p);
    assert.equal(await mostrado(p, '#ajustes-staff'), true);
    await p.keyboard.press('Control+Shift+KeyD');
    assert.deepEqual((await argumentos(p, 'ajustes'))[1], { cambios: { desarrolladorVisible: false } });
    await responder(p, 'ajustes', { ...d.ajustes, desarrolladorVisible: false, modoDesarrollador: false });
    await asentar(p);
    assert.equal(await mostrado(p, '#ajustes-staff'), false);
  });

  it('before the first record the shortcut does nothing and switches leave the record alone', async () => {
    const d = e.datos();
    const p = await e.abrir({ respuestas: { datos: { manual: true }, ajustes: { ...d.ajustes, desarrolladorVisible: true } } });
    await ir(p, 'ajustes');
    await p.keyboard.press('Control+Shift+KeyD');
    assert.deepEqual(await argumentos(p, 'ajustes'), []);
    await interruptor(p, 'avisos').click();
    await asentar(p);
    assert.equal(await mostrado(p, '#ajustes-staff'), false);
    assert.equal(await p.evaluate(() => Estado.pagina.datos), null);
  });
});

describe('news mark', () => {
  it('opening the news saves the newest date and hides the badge 300 ms after the reply', async () => {
    const d = e.datos();
    const p = await e.abrir({ respuestas: { datos: d, ajustes: { manual: true } } });
    assert.equal(await texto(p, '#burbuja-novedades'), '2');
    await ir(p, 'novedades');
    assert.deepEqual(await argumentos(p, 'ajustes'), [{ cambios: { novedadesVistas: d.novedades[0].fecha } }]);
    await responder(p, 'ajustes', { ...d.ajustes, novedadesVistas: d.novedades[0].fecha });
    await asentar(p);
    await p.clock.runFor(299);
    assert.equal(await mostrado(p, '#burbuja-novedades'), true);
    await p.clock.runFor(1);
    assert.equal(await mostrado(p, '#burbuja-novedades'), false);
    // The "Nuevo" marks stay until the next paint.
    assert.equal(await p.locator('.novedad-item .insignia').count(), 2);
    await emitir(p, 'datos', { ...d, ajustes: { ...d.ajustes, novedadesVistas: d.novedades[0].fecha } });
    assert.equal(await p.locator('.novedad-item .insignia').count(), 0);
    assert.equal((await argumentos(p, 'ajustes')).length, 1);
  });

  it('news already seen are not saved again', async () => {
    const d = e.datos();
    d.ajustes.novedadesVistas = d.novedades[0].fecha;
    const p = await e.abrir({ respuestas: { datos: d, ajustes: d.ajustes } });
    await ir(p, 'novedades');
    assert.deepEqual(await argumentos(p, 'ajustes'), []);
    assert.equal(await mostrado(p, '#burbuja-novedades'), false);
  });
});

describe('connect flow and launch box', () => {
  it('a successful connect shows the page\'s own phase, then the watcher\'s phases, and re-enables after 5 s', async () => {
    const d = e.datos();
    const p = await e.abrir({ respuestas: { datos: d, conectar: { manual: true } } });
    await p.locator('#conectar').click();
    assert.equal(await p.locator('#conectar').isDisabled(), true);
    assert.equal(await p.getAttribute('#conectar', 'class'), 'boton-conectar abriendo');
    assert.equal(await texto(p, '#mensaje'), 'Abriendo FiveM…');
    assert.equal(await mostrado(p, '#mensaje'), true);
    // A repaint while the start runs leaves the button alone.
    await emitir(p, 'datos', d);
    assert.equal(await p.locator('#conectar').isDisabled(), true);
    assert.deepEqual(await argumentos(p, 'conectar'), [{}]);

    await responder(p, 'conectar', { ok: true, pruebas: false });
    await asentar(p);
    assert.equal(await mostrado(p, '#mensaje'), false);
    assert.equal(await mostrado(p, '#arranque'), true);
    assert.equal(await texto(p, '#texto-arranque'), 'Abriendo FiveM…');
    assert.equal(await p.evaluate(() => document.getElementById('barra-arranque').style.width), '5%');
    assert.equal(await p.getAttribute('#conectar', 'class'), 'boton-conectar');
    await emitir(p, 'datos', d);
    await p.clock.runFor(4999);
    assert.equal(await p.locator('#conectar').isDisabled(), true);
    await p.clock.runFor(1);
    assert.equal(await p.locator('#conectar').isDisabled(), false);

    await emitir(p, 'arranque', { fase: 'gta', texto: 'Cargando GTA V…', porcentaje: 45 });
    assert.equal(await texto(p, '#texto-arranque'), 'Cargando GTA V…');
    assert.equal(await p.evaluate(() => document.getElementById('barra-arranque').style.width), '45%');
    assert.equal(await p.getAttribute('#arranque', 'class'), 'arranque');
    await emitir(p, 'arranque', { fase: 'dentro', texto: '¡Ya estás en la ciudad!', porcentaje: 100 });
    assert.equal(await p.getAttribute('#arranque', 'class'), 'arranque dentro');
    assert.equal(await p.evaluate(() => getComputedStyle(document.getElementById('texto-arranque')).color), 'rgb(34, 197, 94)');
    await p.clock.runFor(7999);
    assert.equal(await mostrado(p, '#arranque'), true);
    await p.clock.runFor(1);
    assert.equal(await mostrado(p, '#arranque'), false);
  });

  it('a silent connection loses its box 90 s after the last phase; a newer phase restarts the wait; fin hides it', async () => {
    const p = await e.abrir({ respuestas: { datos: e.datos() } });
    await emitir(p, 'arranque', { fase: 'rockstar', texto: 'Iniciando sesión en Rockstar…', porcentaje: 15 });
    await p.clock.runFor(60000);
    await emitir(p, 'arranque', { fase: 'conectando', texto: 'Conectando con la ciudad…', porcentaje: 70 });
    await p.clock.runFor(89999);
    assert.equal(await mostrado(p, '#arranque'), true);
    await p.clock.runFor(1);
    assert.equal(await mostrado(p, '#arranque'), false);
    await emitir(p, 'arranque', { fase: 'descargando', texto: 'Descargando la ciudad…' });
    assert.equal(await p.evaluate(() => document.getElementById('barra-arranque').style.width), '0%');
    await emitir(p, 'arranque', { fase: 'fin' });
    assert.equal(await mostrado(p, '#arranque'), false);
  });

  it('the test server gets its own first phase', async () => {
    const p = await e.abrir({ respuestas: { datos: e.datos(), conectar: { ok: true, pruebas: true } } });
    await p.locator('#conectar').click();
    await asentar(p);
    assert.equal(await texto(p, '#texto-arranque'), 'Abriendo el servidor de pruebas…');
  });

  it('a failed connect shows its sentence as an error for 9 s and enables the button at once', async () => {
    const p = await e.abrir({ respuestas: { datos: e.datos(), conectar: { ok: false, error: 'FiveM ya se está abriendo, espera unos segundos.' } } });
    await p.locator('#conectar').click();
    await asentar(p);
    assert.equal(await p.locator('#conectar').isDisabled(), false);
    assert.equal(await texto(p, '#mensaje'), 'FiveM ya se está abriendo, espera unos segundos.');
    assert.equal(await p.getAttribute('#mensaje', 'class'), 'mensaje error');
    assert.equal(await mostrado(p, '#arranque'), false);
    await p.clock.runFor(8999);
    assert.equal(await mostrado(p, '#mensaje'), true);
    await p.clock.runFor(1);
    assert.equal(await mostrado(p, '#mensaje'), false);
  });

  it('a refused connect only gives the button back', async () => {
    const p = await e.abrir({ respuestas: { datos: e.datos(), conectar: { rechazo: 'no permitido' } } });
    await p.locator('#conectar').click();
    await asentar(p);
    assert.equal(await p.locator('#conectar').isDisabled(), false);
    assert.equal(await p.getAttribute('#conectar', 'class'), 'boton-conectar');
  });
});

describe('update strip', () => {
  const CASOS = [
    ['descargando with version', { estado: 'descargando', version: '2.1.0', porcentaje: 42 },
      { texto: 'Descargando la versión nueva del launcher (v2.1.0)… 42%', barra: '42%' }],
    ['descargando without figures', { estado: 'descargando' }, { texto: 'Descargando la versión nueva del launcher… 0%', barra: '0%' }],
    ['lista', { estado: 'lista', version: '2.1.0', porcentaje: 100 },
      { texto: 'La versión v2.1.0 está lista. Se instala sola al cerrar el launcher.', reiniciar: true }],
    ['manual with a newer version published', { estado: 'manual' }, { texto: 'Hay una versión nueva del launcher (v2.1.0).', descargar: true }],
    ['al-dia while the web names a newer one', { estado: 'al-dia' }, { texto: 'Hay una versión nueva del launcher (v2.1.0).', descargar: true }],
    ['buscando', { estado: 'buscando' }, {}],
    ['manual, same version published', { estado: 'manual' }, {}, (d) => { d.launcher.version = '2.0.1'; }],
    ['manual, no download link', { estado: 'manual' }, {}, (d) => { delete d.launcher.descarga; }]
  ];
  for (const [nombre, estado, espera, cambiar] of CASOS) {
    it(`state ${nombre}`, async () => {
      const d = e.datos();
      if (cambiar) cambiar(d);
      d.actualizacion = { estado: 'buscando' };
      const p = await e.abrir({ respuestas: { datos: d } });
      assert.equal(await mostrado(p, '#actualizacion'), false);
      await emitir(p, 'actualizacion', estado);
      assert.equal(await mostrado(p, '#actualizacion'), !!espera.texto);
      assert.equal(await texto(p, '#texto-actualizacion'), espera.texto || '');
      assert.equal(await mostrado(p, '#progreso-actualizacion'), !!espera.barra);
      if (espera.barra) assert.equal(await p.evaluate(() => document.querySelector('#progreso-actualizacion > div').style.width), espera.barra);
      assert.equal(await mostrado(p, '#reiniciar-actualizar'), !!espera.reiniciar);
      assert.equal(await mostrado(p, '#descargar-version'), !!espera.descargar);
    });
  }

  it('the event state wins over the record\'s, and the buttons do their work', async () => {
    const d = e.datos();
    d.actualizacion = { estado: 'lista', version: '2.1.0' };
    const p = await e.abrir({ respuestas: { datos: d, abrir: null, actualizar: null } });
    assert.equal(await mostrado(p, '#reiniciar-actualizar'), true);
    await emitir(p, 'actualizacion', { estado: 'descargando', version: '2.1.0', porcentaje: 10 });
    await emitir(p, 'datos', d);
    assert.equal(await texto(p, '#texto-actualizacion'), 'Descargando la versión nueva del launcher (v2.1.0)… 10%');
    await emitir(p, 'actualizacion', { estado: 'manual' });
    await p.locator('#descargar-version').click();
    assert.deepEqual(await argumentos(p, 'abrir'), [{ url: d.launcher.descarga }]);
    await emitir(p, 'actualizacion', { estado: 'lista', version: '2.1.0' });
    await p.locator('#reiniciar-actualizar').click();
    assert.deepEqual(await argumentos(p, 'actualizar'), [{}]);
    assert.equal(await p.locator('#reiniciar-actualizar').isDisabled(), true);
    assert.equal(await texto(p, '#reiniciar-actualizar'), 'Reiniciando…');
  });
});

describe('sign-in and sign-out', () => {
  it('signing in waits for the browser, ignores a second press and paints the account it gets', async () => {
    const d = e.datos();
    const cuenta = d.cuenta;
    d.cuenta = null;
    const p = await e.abrir({ respuestas: { datos: d, cuenta_entrar: { manual: true }, cuenta_refrescar: cuenta } });
    await ir(p, 'ayuda');
    await p.locator('#reporte-sin-cuenta [data-entrar]').click();
    assert.equal(await p.getAttribute('.menu-item.activo', 'data-vista'), 'cuenta');
    assert.equal(await p.locator('#cuenta [data-entrar]').isDisabled(), true);
    assert.equal(await texto(p, '#cuenta .entrar'), 'Tu cuenta de Toravel Kelvane ' +
      'Entra con tu Discord para ver tus personajes, tus horas en la ciudad y tu historial. Solo vemos tu nombre y tu avatar. ' +
      'Esperando al navegador… Se ha abierto tu navegador. Acepta allí y vuelve aquí. ' +
      'Personajes Cuerpo, rango, placa y horas de cada uno. Historial Tus sanciones y cuándo caducan, sin sorpresas. ' +
      'Reportes Manda fallos al staff con el log de FiveM.');
    await ir(p, 'ayuda');
    await p.locator('#reporte-sin-cuenta [data-entrar]').click();
    assert.equal((await llamadas(p, 'cuenta_entrar')).length, 1);
    await responder(p, 'cuenta_entrar', { ok: true, cuenta });
    await asentar(p);
    assert.equal(await texto(p, '.perfil h2'), 'Lucía Ferrer');
    assert.equal(await texto(p, '#menu-nombre'), 'Lucía Ferrer');
    assert.equal(await mostrado(p, '#reporte'), true);
    assert.equal(await mostrado(p, '#reporte-sin-cuenta'), false);
  });

  it('a cancelled sign-in says nothing; another failure shows its sentence', async () => {
    const d = e.datos();
    d.cuenta = null;
    const p = await e.abrir({ respuestas: { datos: d, cuenta_entrar: { manual: true } } });
    await ir(p, 'cuenta');
    await p.locator('#cuenta [data-entrar]').click();
    await responder(p, 'cuenta_entrar', { ok: false, error: 'Cancelado', cuenta: null });
    await asentar(p);
    assert.equal(await mostrado(p, '#mensaje'), false);
    assert.equal(await texto(p, '#cuenta [data-entrar]'), 'Entrar con Discord');
    await p.locator('#cuenta [data-entrar]').click();
    await responder(p, 'cuenta_entrar', { ok: false, error: 'Se ha agotado el tiempo para entrar.', cuenta: null });
    await asentar(p);
    assert.equal(await texto(p, '#mensaje'), 'Se ha agotado el tiempo para entrar.');
    assert.equal(await p.getAttribute('#mensaje', 'class'), 'mensaje error');
  });

  it('signing out on the account view shows the sign-in card at once and hides the testers\' group', async () => {
    const d = e.datos();
    d.ajustes.versionesPrueba = true;
    const p = await e.abrir({ respuestas: { datos: d, cuenta_refrescar: d.cuenta, cuenta_salir: { ok: true } } });
    await ir(p, 'cuenta');
    assert.equal(await mostrado(p, '#ajustes-beta'), true);
    await p.locator('#salir-cuenta').click();
    await asentar(p);
    assert.deepEqual(await argumentos(p, 'cuenta_salir'), [{}]);
    assert.equal(await texto(p, '#cuenta .entrar h2'), 'Tu cuenta de Toravel Kelvane');
    assert.equal(await mostrado(p, '#ajustes-beta'), false);
    assert.equal(await texto(p, '#menu-nombre'), 'Entrar con Discord');
    assert.deepEqual(await p.evaluate(() => { const { pagina } = Estado; return [pagina.datos.cuenta, pagina.datos.ajustes.versionesPrueba, pagina.datos.ajustes.servidorPruebas]; }), [null, false, false]);
  });

  it('opening the account view refreshes a held account and paints the reply', async () => {
    const d = e.datos();
    const nueva = copia(d.cuenta);
    nueva.usuario.nombre = 'Lucía F.';
    const p = await e.abrir({ respuestas: { datos: d, cuenta_refrescar: { manual: true } } });
    await p.locator('#menu-cuenta').click();
    assert.equal(await p.getAttribute('.menu-item.activo', 'data-vista'), 'cuenta');
    assert.equal(await p.locator('#menu-cuenta.activo').count(), 0);
    await responder(p, 'cuenta_refrescar', nueva);
    await asentar(p);
    assert.equal(await texto(p, '.perfil h2'), 'Lucía F.');
    // A signed-out answer (null) turns the view into the sign-in card.
    await ir(p, 'inicio');
    await ir(p, 'cuenta');
    await responder(p, 'cuenta_refrescar', null);
    await asentar(p);
    assert.equal(await texto(p, '#cuenta .entrar h2'), 'Tu cuenta de Toravel Kelvane');
    await ir(p, 'inicio');
    await ir(p, 'cuenta');
    assert.equal((await llamadas(p, 'cuenta_refrescar')).length, 2);
  });
});

describe('navigation and links', () => {
  it('menu items switch the one active item and section', async () => {
    const p = await e.abrir({ respuestas: { datos: e.datos(), ajustes: { manual: true }, cuenta_refrescar: { manual: true } } });
    for (const v of ['novedades', 'eventos', 'cuenta', 'ayuda', 'ajustes', 'inicio']) {
      await ir(p, v);
      assert.deepEqual(await p.evaluate(() => [...document.querySelectorAll('.activo')].map((x) => x.getAttribute('data-vista'))), [v]);
      assert.deepEqual(await p.evaluate(() => [...document.querySelectorAll('.vista.activa')].map((x) => x.id)), ['v-' + v]);
    }
  });

  it('links go out through abrir: web paths on the record\'s web, full links as they are', async () => {
    const d = e.datos();
    d.launcher.web = 'https://web.toravelkelvane.es';
    const p = await e.abrir({ respuestas: { datos: d, abrir: null, fivem_carpeta: true, ajustes: { manual: true }, cuenta_refrescar: { manual: true } } });
    await p.locator('.menu-enlaces [data-web="/"]').click();
    await p.locator('.menu-enlaces [data-web="/normas"]').click();
    await p.locator('#enlace-discord').click();
    await ir(p, 'eventos');
    await p.locator('#eventos [data-abrir]').click();
    await ir(p, 'cuenta');
    await p.locator('.perfil [data-web]').click();
    await emitir(p, 'datos', { ...d, fivem: false });
    await ir(p, 'inicio');
    await p.locator('#sin-fivem [data-abrir]').click();
    assert.deepEqual((await argumentos(p, 'abrir')).map((a) => a.url), ['https://web.toravelkelvane.es/', 'https://web.toravelkelvane.es/normas',
      'https://discord.gg/toravel', 'https://discord.com/channels/1/2/3', 'https://web.toravelkelvane.es/mi-area', 'https://fivem.net']);
  });

  it('the side news card opens the newest item; maximized state marks the body', async () => {
    const p = await e.abrir({ respuestas: { datos: e.datos(), ajustes: { manual: true } } });
    await ir(p, 'novedades');
    await p.locator('.novedad-item[data-novedad="2"]').click();
    await ir(p, 'inicio');
    await p.locator('#lado-novedad').click();
    assert.equal(await p.getAttribute('.menu-item.activo', 'data-vista'), 'novedades');
    assert.equal(await p.getAttribute('.novedad-item.activa', 'data-novedad'), '0');
    await emitir(p, 'maximizada', true);
    assert.equal(await p.evaluate(() => document.body.classList.contains('maximizada')), true);
    await emitir(p, 'maximizada', false);
    assert.equal(await p.evaluate(() => document.body.classList.contains('maximizada')), false);
  });
});

describe('backgrounds and countdown', () => {
  const capas = (p) => p.evaluate(() => ['a', 'b'].map((c) => {
    const el = document.getElementById('fondo-' + c);
    return (el.classList.contains('visible') ? '+' : '-') + (el.style.backgroundImage.match(/[^/]+(?="\))/) || [''])[0];
  }));
  // Pictures load for real: wait for the layers to settle on the expected state.
  const esperarCapas = async (p, esperado) => {
    for (let fin = Date.now() + 5000; ; await new Promise((ok) => setTimeout(ok, 20))) {
      const ahora = (await capas(p)).join(' ');
      if (ahora === esperado) return;
      if (Date.now() > fin) assert.equal(ahora, esperado);
    }
  };

  it('two photos alternate every 12 s and a same list keeps the rotation going', async () => {
    const d = e.datos();
    const p = await e.abrir({ respuestas: { datos: d } });
    await esperarCapas(p, '- +fondo.jpg?semana=1');
    await p.clock.runFor(11999);
    assert.deepEqual(await capas(p), ['-', '+fondo.jpg?semana=1']);
    await p.clock.runFor(1);
    await esperarCapas(p, '+foto-2.svg -fondo.jpg?semana=1');
    assert.equal(await texto(p, '#pie-foto'), 'Foto de la semana · Puerto de Toravel');
    await emitir(p, 'datos', d);
    await p.clock.runFor(12000);
    await esperarCapas(p, '-foto-2.svg +fondo.jpg?semana=1');
  });

  it('one photo is shown once and stays; a photo that fails to load changes nothing', async () => {
    const d = e.datos();
    d.launcher.fondos = [d.launcher.fondos[0], { url: 'ftp://x/y.jpg' }, { url: 'HTTPS://toravelkelvane.es/fotos/foto-2.svg' }];
    const p = await e.abrir({ respuestas: { datos: d } });
    await esperarCapas(p, '- +fondo.jpg?semana=1');
    await p.clock.runFor(36000);
    await new Promise((ok) => setTimeout(ok, 200));
    assert.deepEqual(await capas(p), ['-', '+fondo.jpg?semana=1']);
    await emitir(p, 'datos', { ...d, launcher: { ...d.launcher, fondos: [d.launcher.fondos[0], { url: d.launcher.fondos[0].url.replace('fondo.jpg', 'falta.jpg'), titulo: 'Otra' }] } });
    await p.clock.runFor(12000);
    await new Promise((ok) => setTimeout(ok, 300));
    assert.deepEqual(await capas(p), ['+fondo.jpg?semana=1', '-fondo.jpg?semana=1']);
    assert.equal(await texto(p, '#pie-foto'), 'Foto de la semana · Patrulla nocturna · Lucía Ferrer');
  });

  it('the countdown ticks every second, shows long spans whole and goes away at zero', async () => {
    const d = e.datos();
    d.launcher.apertura = AHORA + 100 * 86400000 + 3661000;
    const p = await e.abrir({ respuestas: { datos: d } });
    assert.deepEqual(await textos(p, '.digitos b'), ['100', '01', '01', '01']);
    await p.clock.runFor(1000);
    assert.deepEqual(await textos(p, '.digitos b'), ['100', '01', '01', '00']);
    await emitir(p, 'datos', { ...d, launcher: { ...d.launcher, apertura: AHORA + 3500 } });
    assert.deepEqual(await textos(p, '.digitos b'), ['00', '00', '00', '02']);
    await p.clock.runFor(2000);
    assert.equal(await mostrado(p, '#cuenta-atras'), true);
    await p.clock.runFor(1000);
    assert.equal(await mostrado(p, '#cuenta-atras'), false);
  });
});

describe('decorative motion', () => {
  // Each decorative animation by its target and name, with its current time.
  const animaciones = (p) => p.evaluate(() => document.getAnimations()
    .filter((a) => a.animationName === 'deriva' || a.animationName === 'latido')
    .map((a) => ({ quien: a.effect.target.closest('[id]').id + ':' + a.animationName, t: a.currentTime })));
  const ocultar = (p, oculta) => p.evaluate((o) => {
    Object.defineProperty(document, 'hidden', { value: o, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: o ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, oculta);
  // One photo: no cross-fade ends the drift being watched.
  const abrirConUnaFoto = async () => {
    const d = e.datos();
    d.launcher.fondos.length = 1;
    const p = await e.abrir({ respuestas: { datos: d } });
    await p.locator('#pie-foto').waitFor();
    return p;
  };
  // The drift's scale and the pulse's opacity, as drawn.
  const estado = (p) => p.evaluate(() => ({
    deriva: new DOMMatrix(getComputedStyle(document.getElementById('fondo-b')).transform).a,
    latido: Number(getComputedStyle(document.querySelector('#estado .punto')).opacity)
  }));
  // 3 s watched every 10 ms: when each one moved, and by how much.
  const mirar = async (p) => {
    const r = { deriva: [], latido: [] };
    let antes = await estado(p);
    for (let ms = 10; ms <= 3000; ms += 10) {
      await p.clock.runFor(10);
      const ahora = await estado(p);
      for (const k of Object.keys(r)) if (ahora[k] !== antes[k]) r[k].push({ ms, salto: Math.abs(ahora[k] - antes[k]) });
      antes = ahora;
    }
    return r;
  };

  it('one timer steps the drift and the pulses in equal steps of what they show, seldom where they slow down', async () => {
    const p = await abrirConUnaFoto();
    // The first cross-fade over: the drift of fondo-b is 2 s into its 26 s pass.
    await p.clock.runFor(2000);
    const comienzo = await mirar(p);
    await p.clock.runFor(6500);
    const medio = await mirar(p);
    // A sixtieth of the drift's scale range (1.02 to 1.1) each time, a seventh of a pulse's fade (1 to 0.45).
    for (const { salto } of [...comienzo.deriva, ...medio.deriva]) assert.ok(Math.abs(salto - 0.08 / 60) < 1e-4, String(salto));
    for (const { salto } of medio.latido) assert.ok(Math.abs(salto - 0.55 / 7) < 0.005, String(salto));
    // Eased, the drift moves seldom near its ends (about 4 times from 2 to 5 s, 12 from 11.5 to 14.5 s)
    // and a pulse 7 times a second, against the timer's 12 ticks.
    assert.ok(comienzo.deriva.length >= 2 && medio.deriva.length >= 2.5 * comienzo.deriva.length,
      comienzo.deriva.length + ' ' + medio.deriva.length);
    assert.ok(Math.abs(medio.latido.length - 21) <= 2, String(medio.latido.length));
    // Every move falls on one of the timer's ticks, so moves at once share a frame.
    const momentos = [...medio.deriva, ...medio.latido].map((c) => c.ms);
    for (const ms of momentos) {
      const resto = (ms - momentos[0]) % 83;
      assert.ok(resto <= 10 || resto >= 73, 'moved between two ticks at ' + ms);
    }
  });

  it('a step of the drift waits for a pulse to share its frame, a quarter of a second at most and never past its next step', async () => {
    const p = await abrirConUnaFoto();
    // The middle of the drift, where it steps most often.
    await p.clock.runFor(11500);
    const visto = await mirar(p);
    const deriva = visto.deriva.map((c) => c.ms), latido = visto.latido.map((c) => c.ms);
    assert.ok(deriva.length >= 5, String(deriva));
    // Never two steps at once: a sixtieth of the drift's scale range (1.02 to 1.1) each time.
    for (const { salto } of visto.deriva) assert.ok(Math.abs(salto - 0.08 / 60) < 1e-4, `un salto de ${salto}; derivas ${deriva}`);
    // Alone only when no pulse has moved for a quarter of a second, or when its next step was
    // due within that quarter (it then moves again within two quarters and a tick).
    deriva.forEach((ms, i) => {
      if (latido.includes(ms) || !latido.some((l) => l < ms && l > ms - 250)) return;
      const siguiente = deriva[i + 1];
      assert.ok(siguiente === undefined ? ms > 3000 - 583 : siguiente - ms <= 583,
        `la deriva a los ${ms} ms sin latido; latidos ${latido}; derivas ${deriva}`);
    });
  });

  it('while hidden nothing moves and no timer runs; shown again, countdown and relative times are current at once', async () => {
    const p = await e.abrir({ respuestas: { datos: e.datos() } });
    await p.locator('#pie-foto').waitFor();
    // The first cross-fade over.
    await p.clock.runFor(2000);
    const capa = () => p.evaluate(() => document.querySelector('.fondo-capa.visible').id);
    const visible = await capa();
    await ocultar(p, true);
    const quietas = await animaciones(p);
    await p.clock.runFor(65000);
    await new Promise((ok) => setTimeout(ok, 200));
    assert.deepEqual(await animaciones(p), quietas);
    assert.deepEqual(await textos(p, '.digitos b'), ['02', '23', '59', '58']);
    assert.equal(await texto(p, '#dock-estado .tenue'), 'Reinicio en 1 h 30 min');
    assert.equal(await capa(), visible);
    // Shown: repainted before any timer fires.
    await ocultar(p, false);
    assert.deepEqual(await textos(p, '.digitos b'), ['02', '23', '58', '53']);
    assert.equal(await texto(p, '#dock-estado .tenue'), 'Reinicio en 1 h 29 min');
    assert.equal(await texto(p, '#lado-evento .lado-texto'), 'sábado, 4 de abril · 17:30 · ahora');
    await p.clock.runFor(1000);
    assert.deepEqual(await textos(p, '.digitos b'), ['02', '23', '58', '52']);
    assert.notDeepEqual(await animaciones(p), quietas);
  });

  it('a record pushed while hidden is painted the moment the page shows, and not before', async () => {
    const d = e.datos();
    const p = await e.abrir({ respuestas: { datos: d } });
    await p.locator('#pie-foto').waitFor();
    await ocultar(p, true);
    await emitir(p, 'datos', { ...d, launcher: { ...d.launcher, lema: 'Lema nuevo' }, estado: { ...d.estado, jugadores: 5 } });
    assert.notEqual(await texto(p, '#lema'), 'Lema nuevo');
    await ocultar(p, false);
    assert.equal(await texto(p, '#lema'), 'Lema nuevo');
    assert.match(await texto(p, '#estado'), /\b5\b/);
  });

  it('honours reduced motion: no drift and no pulse', async () => {
    const ctx = await e.browser.newContext({ viewport: { width: 1240, height: 760 }, reducedMotion: 'reduce', locale: 'es-ES', timezoneId: 'Europe/Madrid' });
    e.contextos.push(ctx);
    const p = await abrirPagina(ctx, e.origen, { respuestas: { datos: e.datos() } });
    e.paginas.push(p);
    await p.clock.runFor(500);
    assert.deepEqual(await animaciones(p), []);
    assert.equal(await p.evaluate(() => getComputedStyle(document.querySelector('#estado .punto')).animationName), 'none');
  });

  it('the leaving background layer keeps drifting until it has faded out', async () => {
    const p = await e.abrir({ respuestas: { datos: e.datos() } });
    await p.locator('#pie-foto').waitFor();
    await p.clock.runFor(12000);
    await p.waitForFunction(() => document.getElementById('fondo-a').classList.contains('visible'));
    const deriva = () => p.evaluate(() => ['a', 'b'].map((c) => document.getElementById('fondo-' + c).getAnimations()
      .filter((a) => a.animationName === 'deriva').map((a) => a.currentTime > 0 ? 'en marcha' : 'al principio').join()));
    assert.deepEqual(await deriva(), ['al principio', 'en marcha']);
    await p.clock.runFor(1000);
    assert.deepEqual(await deriva(), ['en marcha', 'en marcha']);
    await p.clock.runFor(800);
    assert.deepEqual(await deriva(), ['en marcha', '']);
  });
});
