// Each view painted from a rich record, from an empty first record and from a failed fetch.
import { describe, it, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { entorno, texto, textos, mostrado, copia, llamadas, emitir } from './soporte.mjs';

const e = entorno({ before, after, afterEach });

const OCULTOS_AL_CARGAR = ['#aviso', '#actualizacion', '#burbuja-novedades', '#burbuja-eventos', '#lado-evento',
  '#lado-novedad', '#cuenta-atras', '#sin-fivem', '#ajustes-beta', '#ajustes-staff', '#pie-foto', '#mensaje',
  '#arranque', '#enlace-discord'];

const ir = (p, vista) => p.locator(`.menu-item[data-vista="${vista}"]`).click();

describe('load state', () => {
  it('before any record the strips, badges, side cards and groups stay hidden and the button cannot be pressed', async () => {
    const p = await e.abrir({ respuestas: { datos: { manual: true } } });
    for (const s of OCULTOS_AL_CARGAR) assert.equal(await mostrado(p, s), false, s);
    assert.equal(await p.locator('#conectar').isDisabled(), true);
    assert.equal(await texto(p, '#estado'), 'Consultando el servidor…');
    assert.equal(await texto(p, '#dock-estado'), 'Consultando…');
    assert.equal(await texto(p, '#novedades-lista'), 'Cargando…');
    assert.equal(await p.locator('.menu-item.activo').getAttribute('data-vista'), 'inicio');
    assert.deepEqual(await textos(p, '.vista.activa'), [await texto(p, '#v-inicio')]);
  });

  it('the report fields take at most 100 and 2,900 characters', async () => {
    const p = await e.abrir({ respuestas: { datos: { manual: true } } });
    await ir(p, 'ayuda');
    await p.locator('#reporte-titulo').focus();
    await p.keyboard.insertText('a'.repeat(150));
    await p.locator('#reporte-texto').focus();
    await p.keyboard.insertText('b'.repeat(3000));
    assert.equal((await p.locator('#reporte-titulo').inputValue()).length, 100);
    assert.equal((await p.locator('#reporte-texto').inputValue()).length, 2900);
    // The limits count UTF-16 code units, as the core does: 50 emoji fill the title.
    await p.locator('#reporte-titulo').fill('');
    await p.locator('#reporte-titulo').focus();
    await p.keyboard.insertText('🚓'.repeat(60));
    assert.equal(await p.locator('#reporte-titulo').inputValue(), '🚓'.repeat(50));
  });
});

describe('start view', () => {
  it('paints the server card, dock, side cards, countdown and badges of a rich record', async () => {
    const d = e.datos();
    const p = await e.abrir({ respuestas: { datos: d } });
    assert.equal(await p.getAttribute('#estado .punto', 'class'), 'punto p-ok');
    assert.equal(await texto(p, '#estado .estado-cabeza'), 'En línea Reinicio en 1 h 30 min');
    assert.equal(await texto(p, '.estado-jugadores'), '87 / 128 en la ciudad');
    assert.equal(await texto(p, '.estado-picos'), '112 Pico hoy 127 Pico 7 días');
    assert.equal(await p.evaluate(() => document.querySelector('.ocupacion > div').style.width), '68%');
    const chips = await p.evaluate(() => [...document.querySelectorAll('#estado .chip')].map((c) =>
      [window.__leer(c), getComputedStyle(c).borderLeftColor]));
    assert.deepEqual(chips, [
      ['14 CNP', 'rgb(31, 79, 209)'], ['6 glt', 'rgb(47, 128, 237)'], ['4 ORVIA-PC', 'rgb(245, 196, 0)'],
      ['5 BOMBEROS', 'rgb(214, 40, 40)'], ['2 TAXI', 'rgb(138, 147, 166)'], ['56 Civiles', 'rgb(138, 147, 166)']]);
    assert.equal(await p.getAttribute('#estado svg', 'aria-label'), 'Jugadores en las últimas 24 horas');
    assert.equal(await texto(p, '.grafica-pie'), 'hace 24 h jugadores ahora');
    assert.equal(await texto(p, '#dock-estado'), 'En línea 87/128 jugadores Reinicio en 1 h 30 min');

    assert.equal(await mostrado(p, '#aviso'), true);
    assert.equal(await texto(p, '#texto-aviso'), d.launcher.aviso);
    assert.equal(await mostrado(p, '#enlace-discord'), true);
    assert.equal(await mostrado(p, '#sin-fivem'), false);
    assert.equal(await texto(p, '#lema'), 'Rol de emergencias en Toravel');
    assert.equal(await p.locator('#conectar').isDisabled(), false);
    assert.equal(await p.getAttribute('#conectar', 'class'), 'boton-conectar');
    assert.equal(await texto(p, '#texto-conectar'), 'Entrar a la ciudad');

    assert.equal(await mostrado(p, '#cuenta-atras'), true);
    assert.deepEqual(await textos(p, '.digitos b'), ['03', '00', '00', '00']);
    assert.equal(await texto(p, '#ca-fecha'), 'martes, 7 de abril a las 18:00');
    assert.equal(await texto(p, '#lado-evento'), 'Evento en marcha Carrera benéfica de bomberos sábado, 4 de abril · 17:30 · ahora');
    assert.equal(await texto(p, '#lado-novedad'), 'Última novedad Nuevo Actualización 4.2: comisaría nueva La comisaría central estrena planta y calabozos.');
    assert.equal(await texto(p, '#burbuja-novedades'), '2');
    assert.equal(await texto(p, '#burbuja-eventos'), '1');
    // The first photo is shown once it has loaded, with its caption.
    await p.locator('#pie-foto').waitFor();
    assert.equal(await texto(p, '#pie-foto'), 'Foto de la semana · Patrulla nocturna · Lucía Ferrer');
    assert.match(await p.evaluate(() => document.getElementById('fondo-b').style.backgroundImage), /fondo\.jpg\?semana=1/);
  });

  const SITUACIONES = [
    ['reiniciando', {}, 'p-aviso', 'Reiniciando', 'Se está reiniciando: podrás entrar en un par de minutos. Te avisamos cuando vuelva.'],
    ['apagado', {}, 'p-apagado', 'Apagado', 'El staff lo ha apagado. Volverá en cuanto terminen.'],
    ['mantenimiento', {}, 'p-aviso', 'Mantenimiento', 'Estamos de mantenimiento. Te avisamos en cuanto se pueda entrar.'],
    ['caido', { ultimaVezEnLinea: -25 * 3600000 }, 'p-mal', 'Sin respuesta', 'No responde. Última vez en línea hace 25 h.'],
    ['desconocida', { ultimaVezEnLinea: null }, 'p-mal', 'Sin respuesta', 'No responde.']
  ];
  for (const [situacion, extra, punto, titulo, linea] of SITUACIONES) {
    it(`a server that is ${situacion} reads "${titulo}" and dims the connect button`, async () => {
      const d = e.datos();
      d.estado.situacion = situacion;
      for (const [k, v] of Object.entries(extra)) d.estado[k] = v === null ? null : d.t + v;
      delete d.estado.proximoReinicio;
      const p = await e.abrir({ respuestas: { datos: d } });
      assert.equal(await p.getAttribute('#estado .punto', 'class'), 'punto ' + punto);
      assert.equal(await texto(p, '#estado .estado-cabeza'), titulo + ' Reinicio sin programar');
      assert.equal(await texto(p, '#estado .estado-linea'), linea);
      assert.equal(await p.locator('#estado .grafica svg').count(), 1);
      assert.equal(await p.locator('#estado .chips').count(), 0);
      assert.equal(await texto(p, '#dock-estado'), titulo + ' Reinicio sin programar');
      assert.equal(await p.getAttribute('#conectar', 'class'), 'boton-conectar apagado');
    });
  }

  it('the test-server mode needs tester, setting and address, and wins over a server that is down', async () => {
    const casos = [
      [{ servidorPruebas: true }, 'boton-conectar pruebas', 'Servidor de pruebas'],
      [{ servidorPruebas: true, tester: false }, 'boton-conectar apagado', 'Entrar a la ciudad'],
      [{ servidorPruebas: true, conexionPruebas: null }, 'boton-conectar apagado', 'Entrar a la ciudad'],
      [{ servidorPruebas: false }, 'boton-conectar apagado', 'Entrar a la ciudad']
    ];
    for (const [c, clase, etiqueta] of casos) {
      const d = e.datos();
      d.estado.situacion = 'reiniciando';
      d.ajustes.servidorPruebas = c.servidorPruebas;
      if ('tester' in c) d.cuenta.area.tester = c.tester;
      if ('conexionPruebas' in c) d.launcher.conexionPruebas = c.conexionPruebas;
      const p = await e.abrir({ respuestas: { datos: d } });
      assert.equal(await p.getAttribute('#conectar', 'class'), clase, JSON.stringify(c));
      assert.equal(await texto(p, '#texto-conectar'), etiqueta);
    }
  });

  it('the occupation bar stops at 100 percent and the graph follows its scale', async () => {
    const d = e.datos();
    Object.assign(d.estado, { jugadores: 130, maximo: 64, tramos: [0, 64, null], horasGrafica: 6 });
    const p = await e.abrir({ respuestas: { datos: d } });
    assert.equal(await p.evaluate(() => document.querySelector('.ocupacion > div').style.width), '100%');
    const caminos = await p.evaluate(() => [...document.querySelectorAll('#estado svg path')].map((x) => x.getAttribute('d')));
    assert.deepEqual(caminos, ['M0.0,60.0 L200.0,6.0 L400.0,60.0 L400.0,64.0 L0.0,64.0 Z', 'M0.0,60.0 L200.0,6.0 L400.0,60.0']);
    assert.equal(await p.getAttribute('#estado svg', 'aria-label'), 'Jugadores en las últimas 6 horas');
    assert.equal(await texto(p, '.grafica-pie'), 'hace 6 h jugadores ahora');

    // All samples null: no graph. One sample: drawn at x 0 on a scale of at least 4.
    await emitir(p, 'datos', { ...d, estado: { ...d.estado, tramos: [null, null] } });
    assert.equal(await p.locator('#estado svg').count(), 0);
    await emitir(p, 'datos', { ...d, estado: { ...d.estado, maximo: 0, tramos: [2] } });
    assert.equal(await p.getAttribute('#estado path.grafica-linea', 'd'), 'M0.0,33.0');
  });
});

describe('news view', () => {
  it('lists the items, marks the new ones and paints the chosen one in detail', async () => {
    const p = await e.abrir({ respuestas: { datos: e.datos(), ajustes: { manual: true } } });
    await ir(p, 'novedades');
    const items = await p.evaluate(() => [...document.querySelectorAll('.novedad-item')].map((b) => ({
      clase: b.className, indice: b.getAttribute('data-novedad'), texto: window.__leer(b) })));
    assert.deepEqual(items, [
      { clase: 'novedad-item activa', indice: '0', texto: '4 de abril Nuevo Actualización 4.2: comisaría nueva La comisaría central estrena planta y calabozos.' },
      { clase: 'novedad-item', indice: '1', texto: '1 de abril Nuevo Cambios en las normas El rol de atracos pide 4 policías en servicio · Las persecuciones se cortan a los 20 minutos' },
      { clase: 'novedad-item', indice: '2', texto: '23 de marzo Novedades Arreglos varios' }]);
    assert.equal(await texto(p, '.novedad-dia'), 'sábado, 4 de abril');
    assert.equal(await texto(p, '#novedad-detalle h2'), 'Actualización 4.2: comisaría nueva');
    assert.equal(await texto(p, '.novedad-intro'), 'La comisaría central estrena planta y calabozos.');
    assert.equal(await p.evaluate(() => document.querySelector('.novedad-texto').innerHTML),
      '<h4>Comisaría</h4><ul><li>Nueva planta de calabozos</li><li>Sala de interrogatorios con <b>cámara</b></li></ul>' +
      '<h4>Vehículos</h4><ul><li>Patrulla nueva para la GLT</li><li>Sirenas revisadas</li></ul>');
    assert.match(await p.evaluate(() => document.querySelector('.novedad-cabecera').style.getPropertyValue('--foto')), /^url\("https:\/\/toravelkelvane\.es\/fotos\/foto-2\.svg"\)$/);
    // The gradient stays beneath the picture.
    assert.match(await p.evaluate(() => getComputedStyle(document.querySelector('.novedad-cabecera')).backgroundImage),
      /^url\("https:\/\/toravelkelvane\.es\/fotos\/foto-2\.svg"\), linear-gradient\(135deg, rgb\(16, 32, 79\), rgb\(58, 15, 18\)\)$/);

    // Without a picture of its own, an item borrows the background photo of its index.
    await p.locator('.novedad-item[data-novedad="2"]').click();
    assert.equal(await p.getAttribute('.novedad-item[data-novedad="2"]', 'class'), 'novedad-item activa');
    assert.equal(await texto(p, '#novedad-detalle h2'), 'Novedades');
    assert.equal(await p.locator('.novedad-intro').count(), 0);
    assert.match(await p.evaluate(() => document.querySelector('.novedad-cabecera').style.getPropertyValue('--foto')), /fondo\.jpg\?semana=1/);
    // A shorter list keeps the choice within it.
    const d = e.datos();
    await emitir(p, 'datos', { ...d, novedades: d.novedades.slice(0, 2) });
    assert.equal(await p.getAttribute('.novedad-item.activa', 'data-novedad'), '1');
    assert.equal(await texto(p, '#novedad-detalle h2'), 'Cambios en las normas');
  });

  it('keeps the detail and its scroll through repaints of the same item, and scrolls back for another', async () => {
    const d = e.datos();
    d.novedades[0].texto = Array.from({ length: 60 }, (_, i) => '- línea ' + i).join('\n');
    const p = await e.abrir({ respuestas: { datos: d, ajustes: { manual: true } } });
    await ir(p, 'novedades');
    await p.evaluate(() => { document.getElementById('novedad-detalle').scrollTop = 400; });
    await emitir(p, 'datos', d);
    assert.equal(await p.evaluate(() => document.getElementById('novedad-detalle').scrollTop), 400);
    // A change of the number of photos is another key: the detail is painted again.
    await emitir(p, 'datos', { ...d, launcher: { ...d.launcher, fondos: d.launcher.fondos.slice(0, 1) } });
    assert.equal(await p.evaluate(() => document.getElementById('novedad-detalle').scrollTop), 0);
    await p.evaluate(() => { document.getElementById('novedad-detalle').scrollTop = 300; });
    await p.locator('.novedad-item[data-novedad="1"]').click();
    assert.equal(await p.evaluate(() => document.getElementById('novedad-detalle').scrollTop), 0);
  });

  it('tells an empty list from a missing one', async () => {
    for (const [novedades, titulo, linea] of [[[], 'Sin novedades todavía', 'Cuando el staff publique cambios, los verás aquí.'],
      [null, 'No se han podido cargar', 'Prueba en un rato.']]) {
      const d = e.datos();
      d.novedades = novedades;
      const p = await e.abrir({ respuestas: { datos: d } });
      assert.equal(await texto(p, '#novedades-lista'), '');
      assert.equal(await texto(p, '#novedad-detalle h3'), titulo);
      assert.equal(await texto(p, '#novedad-detalle p'), linea);
      assert.equal(await p.locator('#novedad-detalle svg').count(), 1);
      assert.equal(await mostrado(p, '#lado-novedad'), false);
      assert.equal(await mostrado(p, '#burbuja-novedades'), false);
    }
  });
});

describe('events view', () => {
  it('shows the events of the last two hours onwards, the one under way in green', async () => {
    const p = await e.abrir({ respuestas: { datos: e.datos() } });
    await ir(p, 'eventos');
    const tarjetas = await p.evaluate(() => [...document.querySelectorAll('#eventos .evento')].map((t) => ({
      clase: t.className,
      mes: t.querySelector('.evento-fecha span').textContent,
      dia: t.querySelector('.evento-fecha b').textContent,
      linea: t.querySelector('.evento-texto p').textContent,
      abrir: t.querySelector('[data-abrir]') ? t.querySelector('[data-abrir]').getAttribute('data-abrir') : null })));
    assert.deepEqual(tarjetas, [
      { clase: 'tarjeta evento ahora', mes: 'abr', dia: '4', linea: 'sábado, 4 de abril a las 17:30 · ¡Está pasando ahora!', abrir: 'https://discord.com/channels/1/2/3' },
      { clase: 'tarjeta evento', mes: 'abr', dia: '5', linea: 'domingo, 5 de abril a las 20:00 · en 26 h', abrir: null },
      { clase: 'tarjeta evento', mes: 'abr', dia: '13', linea: 'lunes, 13 de abril a las 18:00 · en 9 días', abrir: null }]);
    assert.equal(await texto(p, '#eventos .evento button'), 'Ver en Discord');
  });

  it('without events shows the empty card, hides the side card and the badge', async () => {
    const d = e.datos();
    d.launcher.eventos = [{ titulo: 'Viejo', inicio: d.t - 7200001 }];
    const p = await e.abrir({ respuestas: { datos: d } });
    assert.equal(await texto(p, '#eventos'), 'No hay eventos programados Cuando el staff prepare uno, saldrá aquí y en #eventos del Discord.');
    assert.equal(await mostrado(p, '#lado-evento'), false);
    assert.equal(await mostrado(p, '#burbuja-eventos'), false);
  });

  it('the side card names the next event when none is under way', async () => {
    const d = e.datos();
    d.launcher.eventos = d.launcher.eventos.slice(1);
    const p = await e.abrir({ respuestas: { datos: d } });
    assert.equal(await texto(p, '#lado-evento'), 'Próximo evento Simulacro de incendio en el hospital domingo, 5 de abril · 20:00 · en 26 h');
    await p.locator('#lado-evento').click();
    assert.equal(await p.getAttribute('.menu-item.activo', 'data-vista'), 'eventos');
  });
});

describe('account view', () => {
  it('paints the profile, figures, characters and sanctions of a rich area', async () => {
    const d = e.datos();
    const p = await e.abrir({ respuestas: { datos: d, cuenta_refrescar: d.cuenta } });
    await ir(p, 'cuenta');
    assert.equal((await llamadas(p, 'cuenta_refrescar')).length, 1);
    assert.equal(await texto(p, '.perfil h2'), 'Lucía Ferrer');
    assert.equal(await texto(p, '.perfil p'), 'Última vez en la ciudad hace 5 h');
    assert.match(await p.evaluate(() => document.querySelector('.perfil .avatar').style.backgroundImage), /cdn\.discordapp\.com\/avatars\/avatar\.svg/);
    assert.deepEqual(await textos(p, '.cifra'), ['425 h en la ciudad desde el 28 feb 2025', '3 personajes', '1 sanción activa', '2 tickets abiertos']);
    assert.equal(await p.getAttribute('.cifra:nth-child(3)', 'class'), 'cifra alerta');
    const personajes = await p.evaluate(() => [...document.querySelectorAll('.personaje')].map((c) => ({
      color: c.style.getPropertyValue('--color'),
      texto: window.__leer(c),
      escalera: [...c.querySelectorAll('.escalera i')].map((i) => (i.className || '-') + ':' + i.title) })));
    assert.deepEqual(personajes, [
      { color: '#3b6cff', texto: 'Lucía Ferrer CNP-2231 Cuerpo Nacional de Policía Oficial Horas 327 h Servicio 30 días 20 h',
        escalera: ['hecho:Agente', 'hecho:Agente 1ª', 'actual:Oficial', '-:Subinspectora', '-:Inspectora'] },
      { color: '#e5383b', texto: 'Marta Ruiz Bomberos de Toravel Bombera Horas 69 h Servicio 30 días 50 min',
        escalera: ['actual:Bombera', '-:Cabo', '-:Sargento'] },
      { color: '#7d8695', texto: 'Pepe Gil Taxista Horas 27 h Última vez hace 2 días', escalera: [] }]);
    assert.deepEqual(await textos(p, '.escala .chip'), ['1 de 3 verdes', '1 de 3 amarillas']);
    const sanciones = await p.evaluate(() => [...document.querySelectorAll('.sancion')].map((s) => ({
      punto: s.querySelector('.nivel-punto').style.background,
      nivel: s.querySelector('.sancion-nivel').textContent,
      linea: s.querySelector('.sancion-texto b').textContent,
      detalle: s.querySelector('.sancion-texto small').textContent,
      insignia: s.querySelector('.insignia') ? s.querySelector('.insignia').className + ':' + s.querySelector('.insignia').textContent : null })));
    assert.deepEqual(sanciones, [
      { punto: 'rgb(241, 196, 15)', nivel: 'Amarilla', linea: 'Antirol · Conducción temeraria', detalle: '31 mar 2026 · hasta el 14 abr', insignia: 'insignia mal:Activa' },
      { punto: 'rgb(46, 204, 113)', nivel: 'Verde', linea: 'Metagaming', detalle: '3 feb 2026', insignia: 'insignia gris:Cumplida' },
      { punto: 'rgb(154, 160, 166)', nivel: 'Advertencia verbal', linea: 'Advertencia verbal', detalle: '15 mar 2026 · caduca en 10 días', insignia: null }]);
    assert.equal(await texto(p, '#menu-nombre'), 'Lucía Ferrer');
    assert.equal(await texto(p, '#menu-sub'), '425 h · 3 personajes');
  });

  const VARIANTES = [
    ['in the city as a character', (c) => { c.area.dentro = { personaje: 'Marta Ruiz' }; },
      { perfil: 'En la ciudad ahora como Marta Ruiz', menu: 'En la ciudad ahora' }],
    ['never in the city, one character, no sanctions', (c) => {
      delete c.area.ultimo; c.area.personajes = c.area.personajes.slice(0, 1); c.area.sanciones = []; },
    { perfil: 'Aún no has entrado en la ciudad', menu: '425 h · 1 personaje', cifras: ['1 personaje', '0 sanciones, ninguna activa'], limpio: ['Historial limpio. ¡Sigue así!'] }],
    ['one sanction, none active, two reds', (c) => {
      c.area.sanciones = [{ estado: 'caducada', nivel: 'roja', nombre: 'PG', fecha: c.area.ultimo }]; c.area.escala = { roja: 2 }; },
    { cifras: ['1 sanción, ninguna activa'], chips: ['0 de 3 verdes', '0 de 3 amarillas', '2 rojas'] }],
    ['no characters, account not joined', (c) => { c.area.personajes = []; c.area.unido = false; },
      { cifras: ['0 personajes'], limpio: ['Todavía no hemos unido tu Discord a tu cuenta del juego. Se une sola la primera vez que entras en la ciudad.'] }],
    ['no characters, account joined', (c) => { c.area.personajes = []; }, { limpio: ['Aún no tienes personajes.'] }],
    ['no area', (c) => { delete c.area; delete c.usuario.avatar; },
      { menu: 'Discord conectado', limpio: ['No hemos podido cargar tus datos ahora mismo. Prueba en un rato.'], sinCifras: true }]
  ];
  for (const [nombre, cambiar, espera] of VARIANTES) {
    it(`account variant: ${nombre}`, async () => {
      const d = e.datos();
      cambiar(d.cuenta);
      const p = await e.abrir({ respuestas: { datos: d, cuenta_refrescar: d.cuenta } });
      await ir(p, 'cuenta');
      if (espera.perfil) assert.equal(await texto(p, '.perfil p'), espera.perfil);
      if (espera.menu) assert.equal(await texto(p, '#menu-sub'), espera.menu);
      const cifras = await textos(p, '.cifra');
      for (const c of espera.cifras || []) assert.ok(cifras.includes(c), c + ' en ' + cifras);
      if (espera.sinCifras) assert.deepEqual(cifras, []);
      if (espera.chips) assert.deepEqual(await textos(p, '.escala .chip'), espera.chips);
      if (espera.limpio) assert.deepEqual(await textos(p, '#cuenta .limpio'), espera.limpio);
    });
  }
});

describe('settings view', () => {
  it('ticks the switches from the settings and shows the groups and facts of the record', async () => {
    const d = e.datos();
    const p = await e.abrir({ respuestas: { datos: d } });
    const marcas = await p.evaluate(() => Object.fromEntries([...document.querySelectorAll('[data-ajuste]')].map((c) => [c.dataset.ajuste, c.checked])));
    assert.deepEqual(marcas, { cerrarAlConectar: true, bandeja: true, avisos: true, inicioWindows: false,
      versionesPrueba: false, servidorPruebas: false, modoDesarrollador: false });
    assert.equal(await mostrado(p, '#ajustes-beta'), true);
    assert.equal(await mostrado(p, '#ajuste-servidor-pruebas'), true);
    assert.equal(await mostrado(p, '#ajustes-staff'), false);
    assert.equal(await texto(p, '#info-version'), 'v2.0.1');
    assert.equal(await texto(p, '#info-fivem'), d.carpetaFivem);
    assert.equal(await p.getAttribute('#info-fivem', 'title'), d.carpetaFivem);
    assert.equal(await texto(p, '#info-conexion'), 'toravelkelvane.es:30120');

    const casos = [
      [{ tester: false, staff: true, conexionPruebas: null, carpetaFivem: null }, { beta: false, staff: true, fivem: 'Instalado' }],
      [{ tester: true, conexionPruebas: null, desarrolladorVisible: true }, { beta: true, servidor: false, staff: true }],
      [{ fivem: false }, { fivem: 'No encontrado' }]
    ];
    for (const [c, espera] of casos) {
      const x = copia(d);
      if ('tester' in c) x.cuenta.area.tester = c.tester;
      if ('staff' in c) x.cuenta.area.staff = c.staff;
      if ('conexionPruebas' in c) x.launcher.conexionPruebas = c.conexionPruebas;
      if ('carpetaFivem' in c) x.carpetaFivem = c.carpetaFivem;
      if ('desarrolladorVisible' in c) x.ajustes.desarrolladorVisible = c.desarrolladorVisible;
      if ('fivem' in c) x.fivem = c.fivem;
      await emitir(p, 'datos', x);
      if ('beta' in espera) assert.equal(await mostrado(p, '#ajustes-beta'), espera.beta, JSON.stringify(c));
      if ('servidor' in espera) assert.equal(await mostrado(p, '#ajuste-servidor-pruebas'), espera.servidor);
      if ('staff' in espera) assert.equal(await mostrado(p, '#ajustes-staff'), espera.staff);
      if ('fivem' in espera) assert.equal(await texto(p, '#info-fivem'), espera.fivem);
    }
  });
});

describe('empty and failed records', () => {
  it('an empty first record paints every fallback', async () => {
    const p = await e.abrir({ respuestas: { datos: e.datos('datos-vacio'), abrir: null } });
    assert.equal(await p.getAttribute('#estado .punto', 'class'), 'punto p-apagado');
    assert.equal(await texto(p, '#estado'), 'Estado no disponible No podemos consultar el servidor ahora mismo. Puedes intentar entrar igualmente.');
    assert.equal(await texto(p, '#dock-estado'), 'Sin datos');
    assert.equal(await p.locator('#conectar').isDisabled(), true);
    assert.equal(await mostrado(p, '#sin-fivem'), true);
    for (const s of ['#aviso', '#actualizacion', '#enlace-discord', '#lado-evento', '#lado-novedad', '#cuenta-atras',
      '#burbuja-novedades', '#burbuja-eventos', '#ajustes-beta', '#ajustes-staff', '#reporte']) {
      assert.equal(await mostrado(p, s), false, s);
    }
    assert.equal(await mostrado(p, '#reporte-sin-cuenta'), true);
    assert.equal(await texto(p, '#novedad-detalle h3'), 'No se han podido cargar');
    assert.equal(await texto(p, '#eventos h3'), 'No hay eventos programados');
    assert.equal(await texto(p, '#cuenta .entrar h2'), 'Tu cuenta de Toravel Kelvane');
    assert.deepEqual(await textos(p, '.ventajas > div'), ['Personajes Cuerpo, rango, placa y horas de cada uno.',
      'Historial Tus sanciones y cuándo caducan, sin sorpresas.', 'Reportes Manda fallos al staff con el log de FiveM.']);
    assert.equal(await texto(p, '#menu-nombre'), 'Entrar con Discord');
    assert.equal(await texto(p, '#menu-sub'), 'Tus personajes y horas');
    assert.equal(await texto(p, '#info-version'), 'v2.0.1 (portable)');
    assert.equal(await texto(p, '#info-fivem'), 'No encontrado');
    assert.equal(await texto(p, '#info-conexion'), '—');
    // Without a launcher record the built-in web address serves the links.
    await ir(p, 'ayuda');
    await p.locator('.enlaces-rejilla [data-web="/faq"]').click();
    assert.deepEqual(await llamadas(p, 'abrir'), [{ comando: 'abrir', argumentos: { url: 'https://toravelkelvane.es/faq' } }]);
  });

  it('records with fields of unexpected kinds paint their fallbacks without a script error', async () => {
    const d = e.datos();
    const rarezas = [
      { launcher: [], estado: 'x', novedades: {}, cuenta: 'y', ajustes: null, actualizacion: 'z', fivem: 1, conexion: 2 },
      { launcher: { fondos: [null, 5, { url: 7 }], eventos: [null, 'x', { inicio: 'abc' }, { inicio: d.t + 60000 }], apertura: 'mañana', aviso: 0 },
        estado: { situacion: 5, cuerpos: [null, 3], tramos: 'abc', maximo: 'x', jugadores: null },
        novedades: [null, 5, { fecha: 'x', texto: 5 }],
        cuenta: { usuario: { nombre: 5 }, area: { personajes: [null, { cuerpo: 'cnp', rangos: 'x', rango: 'Cabo' }], sanciones: [null], tickets: [null], escala: 'x', dentro: 1 } } },
      { estado: { situacion: 'en-linea', cuerpos: {}, civiles: null, tramos: [null, 'x', 3] }, cuenta: { usuario: 1, area: { personajes: {}, sanciones: 'x' } } }
    ];
    const p = await e.abrir({ respuestas: { datos: { ...d, ...rarezas[0] }, ajustes: { manual: true }, cuenta_refrescar: { manual: true } } });
    assert.equal(await texto(p, '#dock-estado'), 'Sin respuesta Reinicio sin programar');
    for (const r of rarezas.slice(1)) {
      await emitir(p, 'datos', { ...d, ...r });
      for (const v of ['novedades', 'eventos', 'cuenta', 'ayuda', 'ajustes', 'inicio']) await ir(p, v);
    }
    assert.equal(await texto(p, '#dock-estado'), 'En línea 0/0 jugadores Reinicio sin programar');
    await new Promise((ok) => setTimeout(ok, 100));
  });

  it('a failed start-up fetch paints only the server card and the dock', async () => {
    const p = await e.abrir({ respuestas: { datos: { rechazo: 'sin conexión con el núcleo' } } });
    assert.equal(await texto(p, '#estado .estado-cabeza'), 'Estado no disponible');
    assert.equal(await texto(p, '#dock-estado'), 'Sin datos');
    assert.equal(await texto(p, '#novedades-lista'), 'Cargando…');
    assert.equal(await p.locator('#conectar').isDisabled(), true);
    // The first pushed record then paints everything.
    await emitir(p, 'datos', e.datos());
    assert.equal(await texto(p, '#dock-estado .tenue'), 'Reinicio en 1 h 30 min');
    assert.equal(await p.locator('#conectar').isDisabled(), false);
  });
});

describe('times and versions that are not numbers or texts', () => {
  // Each row spoils one field; the paint that reads it shows its fallback.
  const CASOS = [
    ['a restart given as a text', (d) => { d.estado.proximoReinicio = 'mañana a las 6'; },
      [['#estado .estado-cabeza', 'En línea Reinicio sin programar'], ['#dock-estado .tenue', 'Reinicio sin programar']]],
    ['a restart given as a digit string', (d) => { d.estado.proximoReinicio = String(d.t + 3600000); },
      [['#estado .estado-reinicio', 'Reinicio sin programar']]],
    ['a last time online given as a text', (d) => { d.estado.situacion = 'caido'; d.estado.ultimaVezEnLinea = 'ayer'; },
      [['#estado .estado-linea', 'No responde.']]],
    ['a news date given as a text', (d) => { d.novedades[0].fecha = 'ayer'; },
      [['.novedad-item[data-novedad="0"] .novedad-fecha', ''], ['#novedad-detalle .novedad-dia', ''], ['#burbuja-novedades', '1']]],
    ['an event start given as a digit string', (d) => { d.launcher.eventos = [{ titulo: 'Texto', inicio: String(d.t + 3600000) }]; },
      [['#eventos h3', 'No hay eventos programados']]],
    ['an opening given as a digit string', (d) => { d.launcher.apertura = String(d.t + 86400000); }, [], ['#cuenta-atras']],
    ['the launcher version given as an object', (d) => { d.version = { mayor: 2 }; d.launcher.version = { mayor: 3 }; },
      [['#info-version', 'v']], ['#actualizacion']],
    ['a downloading version given as an object', (d) => { d.actualizacion = { estado: 'descargando', version: { v: 1 }, porcentaje: 'x' }; },
      [['#texto-actualizacion', 'Descargando la versión nueva del launcher… 0%']]],
    ['account times given as texts', (d) => {
      const a = d.cuenta.area;
      a.ultimo = 'hoy'; a.desde = '2025'; a.personajes[2].ultimo = 'ayer';
      a.sanciones = [{ estado: 'activa', nivel: 'roja', nombre: 'PG', fecha: 'x', hasta: 'y' }, { nivel: 'verde', nombre: 'MG', fecha: d.t, caduca: '10' }];
    }, [['.perfil p', 'Aún no has entrado en la ciudad'], ['.cifra small', 'en la ciudad'],
      ['.personaje:nth-child(3) .personaje-datos', 'Horas 27 h Última vez —'], ['.sancion small', ''],
      ['.sancion:nth-child(2) small', '4 abr 2026']]]
  ];
  for (const [nombre, estropear, esperas, ocultos = []] of CASOS) {
    it(`${nombre} paints the fallback, never NaN or Invalid Date`, async () => {
      const d = e.datos();
      estropear(d);
      const p = await e.abrir({ respuestas: { datos: d, ajustes: { manual: true }, cuenta_refrescar: { manual: true } } });
      for (const v of ['novedades', 'eventos', 'cuenta', 'ajustes', 'inicio']) await ir(p, v);
      for (const [selector, esperado] of esperas) assert.equal(await texto(p, selector), esperado, selector);
      for (const s of ocultos) assert.equal(await mostrado(p, s), false, s);
      const todo = await p.evaluate(() => document.body.textContent + [...document.querySelectorAll('[title]')].map((x) => x.title).join(' '));
      assert.doesNotMatch(todo, /NaN|Invalid Date|undefined|\[object Object\]/);
    });
  }
});
