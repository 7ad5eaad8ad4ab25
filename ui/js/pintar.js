// Navigation, the whole paint, the document's clicks, and the changes that repaint several
// views: a new setting and the sign-in.

const Pintar = (function () {
  const { pagina } = Estado;
  const { $, nada, textoDe, aparte } = Formato;
  const { mensaje } = Dock;
  const { pintarEstado, ponerFondos, pintarCuentaAtras } = Inicio;
  const { pintarNovedades, marcarNovedadesVistas } = Novedades;
  const { pintarEventos } = Eventos;
  const { pintarActualizacion } = Avisos;
  const { pintarCuenta } = Cuenta;

  function irA(nombre) {
    pagina.vista = nombre;
    document.querySelectorAll('.menu-item').forEach(function (b) {
      b.classList.toggle('activo', b.getAttribute('data-vista') === nombre);
    });
    document.querySelectorAll('.vista').forEach(function (s) {
      s.classList.toggle('activa', s.id === 'v-' + nombre);
    });
    if (nombre === 'novedades') marcarNovedadesVistas();
    if (nombre === 'cuenta' && pagina.datos && pagina.datos.cuenta) {
      launcher.refrescarCuenta().then(function (c) {
        if (!pagina.datos) return;
        pagina.datos.cuenta = c;
        pintarCuenta();
      }, nada);
    }
  }

  function refrescar() {
    launcher.datos().then(pintar, function () { pintarEstado(null); });
  }

  // Each part is painted on its own: a fault in one leaves the others, and the connect
  // button, painted from the new record.
  function pintar(d) {
    if (!d || typeof d !== 'object') return;
    pagina.datos = d;
    var l = (d.launcher && typeof d.launcher === 'object') ? d.launcher : {};
    aparte(function () {
      if (textoDe(l.web)) pagina.web = l.web;
      if (textoDe(l.lema)) $('lema').textContent = l.lema;
      var aviso = textoDe(l.aviso);
      $('aviso').hidden = !aviso;
      $('texto-aviso').textContent = aviso;
    });
    aparte(pintarActualizacion);
    aparte(function () { $('enlace-discord').hidden = !textoDe(l.discord); });
    aparte(function () { ponerFondos(l.fondos); });
    aparte(function () { pintarEstado(d.estado); });
    aparte(pintarCuentaAtras);
    aparte(pintarNovedades);
    aparte(pintarEventos);
    aparte(pintarCuenta);
    aparte(function () { $('sin-fivem').hidden = !!d.fivem; });
    aparte(function () { pintarConectar(d, l); });
    if (pagina.vista === 'novedades') aparte(marcarNovedadesVistas);
  }

  function pintarConectar(d, l) {
    var area = d.cuenta && d.cuenta.area;
    var pruebas = !!(area && area.tester && d.ajustes && d.ajustes.servidorPruebas && l.conexionPruebas);
    var caido = !!d.estado && d.estado.situacion !== 'en-linea';
    var boton = $('conectar');
    // While a start is under way (or just succeeded) the press guard owns the button.
    if (!boton.classList.contains('abriendo') && !pagina.temporizadores.conectar) boton.disabled = !d.fivem || !d.conexion;
    boton.classList.toggle('apagado', caido && !pruebas);
    boton.classList.toggle('pruebas', pruebas);
    $('texto-conectar').textContent = pruebas ? 'Servidor de pruebas' : 'Entrar a la ciudad';
  }

  // A settings reply is the whole of the settings: everything that depends on them repaints.
  function cambiarAjustes(cambios) {
    launcher.ajustes(cambios).then(function (r) {
      if (!pagina.datos) return;
      pagina.datos.ajustes = r;
      pintar(pagina.datos);
    }, nada);
  }

  // The sign-in shows the account view while the browser is open.
  function entrarConDiscord() {
    if (pagina.entrando) return;
    pagina.entrando = true;
    pintarCuenta();
    irA('cuenta');
    launcher.entrar().then(function (r) {
      pagina.entrando = false;
      r = r || {};
      if (r.ok === true && pagina.datos) pagina.datos.cuenta = r.cuenta;
      pintarCuenta();
      if (r.ok === false && r.error !== 'Cancelado') mensaje(r.error, 'error');
    }, function () {
      pagina.entrando = false;
      pintarCuenta();
    });
  }

  var CLICABLES = '[data-ventana],[data-vista],[data-abrir],[data-web],[data-entrar],[data-novedad],[data-carpeta],' +
    '#enlace-discord,#descargar-version,#reiniciar-actualizar,#salir-cuenta,#lado-evento,#lado-novedad';

  function alClic(e) {
    var el = e.target instanceof Element ? e.target.closest(CLICABLES) : null;
    if (!el) return;
    var datos = pagina.datos;
    var l = (datos && datos.launcher) || {};
    if (el.hasAttribute('data-ventana')) launcher.ventana(el.getAttribute('data-ventana')).catch(nada);
    else if (el.hasAttribute('data-vista')) irA(el.getAttribute('data-vista'));
    else if (el.hasAttribute('data-abrir')) launcher.abrir(el.getAttribute('data-abrir')).catch(nada);
    else if (el.hasAttribute('data-web')) launcher.abrir(pagina.web + el.getAttribute('data-web')).catch(nada);
    else if (el.hasAttribute('data-entrar')) entrarConDiscord();
    else if (el.hasAttribute('data-carpeta')) launcher.abrirCarpeta(el.getAttribute('data-carpeta')).catch(nada);
    else if (el.hasAttribute('data-novedad')) {
      pagina.novedadElegida = Number(el.getAttribute('data-novedad')) || 0;
      pintarNovedades();
    } else if (el.id === 'lado-evento') irA('eventos');
    else if (el.id === 'lado-novedad') {
      pagina.novedadElegida = 0;
      pintarNovedades();
      irA('novedades');
    } else if (el.id === 'salir-cuenta') {
      launcher.salirCuenta().then(function () {
        var d = pagina.datos;
        if (!d) return;
        d.cuenta = null;
        d.ajustes = d.ajustes || {};
        d.ajustes.versionesPrueba = false;
        d.ajustes.servidorPruebas = false;
        pintar(d);
      }, nada);
    } else if (el.id === 'enlace-discord') {
      if (textoDe(l.discord)) launcher.abrir(l.discord).catch(nada);
    } else if (el.id === 'descargar-version') {
      if (textoDe(l.descarga)) launcher.abrir(l.descarga).catch(nada);
    } else if (el.id === 'reiniciar-actualizar') {
      el.disabled = true;
      el.textContent = 'Reiniciando…';
      launcher.actualizar().catch(nada);
    }
  }

  return { refrescar, pintar, cambiarAjustes, alClic };
})();
