// The page's own script: paints the data record and turns clicks into bridge calls.
'use strict';

var SITUACION = {
  'en-linea': { punto: 'p-ok', texto: 'En línea' },
  'caido': { punto: 'p-mal', texto: 'Sin respuesta' },
  'reiniciando': { punto: 'p-aviso', texto: 'Reiniciando' },
  'apagado': { punto: 'p-apagado', texto: 'Apagado' },
  'mantenimiento': { punto: 'p-aviso', texto: 'Mantenimiento' }
};

var COLOR_CUERPO = {
  'CNP': '#1f4fd1', 'GLT': '#2f80ed', 'ORVIA': '#f5c400', 'ORVIA-PC': '#f5c400',
  'BOMBEROS': '#d62828', 'BOM': '#d62828', 'KRAL': '#d62828'
};

var COLOR_CLAVE = {
  'cnp': '#3b6cff', 'glt': '#2f80ed', 'orvia': '#f5c400', 'kral': '#e5383b', 'bomberos': '#e5383b'
};

var COLOR_NIVEL = {
  'advertencia': '#9aa0a6', 'verde': '#2ecc71', 'amarilla': '#f1c40f', 'roja': '#e74c3c',
  'negra': '#6b7280', 'ninguno': '#7d8695'
};

var ESTADO_SANCION = {
  'activa': { clase: 'mal', texto: 'Activa' },
  'cumplida': { clase: 'gris', texto: 'Cumplida' },
  'levantada': { clase: 'ok', texto: 'Levantada' },
  'acumulada': { clase: 'gris', texto: 'Acumulada' },
  'caducada': { clase: 'gris', texto: 'Caducada' }
};

var TIPO_MOD = {
  'riesgo': { clase: 'mal', texto: 'Riesgo' },
  'aviso': { clase: 'beta', texto: 'Revisa' },
  'visual': { clase: 'ok', texto: 'Visual' },
  'info': { clase: 'gris', texto: 'Otro' }
};

var ICONO_DISCORD = '<svg class="icono relleno" viewBox="0 0 24 24" aria-hidden="true"><path d="M19.3 5.4A16.6 16.6 0 0 0 15.2 4l-.5 1.1a15.3 15.3 0 0 0-5.4 0L8.8 4a16.6 16.6 0 0 0-4.1 1.4C2.1 9.3 1.4 13.1 1.7 16.9a16.8 16.8 0 0 0 5.1 2.6l1.1-1.8a10.7 10.7 0 0 1-1.7-.8l.4-.3a11.9 11.9 0 0 0 10.8 0l.4.3c-.5.3-1.1.6-1.7.8l1.1 1.8a16.7 16.7 0 0 0 5.1-2.6c.4-4.4-.7-8.2-3-11.5ZM8.7 14.6c-1 0-1.9-.9-1.9-2.1s.8-2.1 1.9-2.1 1.9.9 1.9 2.1-.8 2.1-1.9 2.1Zm6.6 0c-1 0-1.9-.9-1.9-2.1s.8-2.1 1.9-2.1 1.9.9 1.9 2.1-.8 2.1-1.9 2.1Z"/></svg>';
var ICONO_NOVEDADES = '<svg class="icono" viewBox="0 0 24 24" aria-hidden="true"><path d="M6 3h9l4 4v14H6z"/><path d="M15 3v4h4"/><path d="M9 11h7M9 14.5h7M9 18h4.5"/></svg>';
var ICONO_CALENDARIO = '<svg class="icono" viewBox="0 0 24 24" aria-hidden="true"><rect x="3.5" y="5" width="17" height="15.5" rx="2"/><path d="M3.5 10h17M8 3v4M16 3v4"/><path d="M7.5 14h2M11 14h2M14.5 14h2M7.5 17h2M11 17h2"/></svg>';

var datos = null;
var web = 'https://toravelkelvane.es';
var vista = 'inicio';
var fondos = [];
var fondoActual = -1;
var capaVisible = 'a';
var novedadElegida = 0;
var claveDetalle = '';
var entrando = false;
var actualizacion = null;
var temporizadorMensaje = 0;
var temporizadorArranque = 0;
var esperaConectar = 0;

function $(id) { return document.getElementById(id); }
function nada() {}

// Lookup that ignores inherited names such as "constructor" coming from the record.
function de(tabla, clave) {
  return typeof clave === 'string' && Object.prototype.hasOwnProperty.call(tabla, clave) ? tabla[clave] : undefined;
}

function esc(v) {
  return (v === null || v === undefined ? '' : String(v))
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}

// Picture address for a CSS url("…"): without double quotes it cannot leave the string.
function urlFoto(u) { return String(u).replace(/"/g, ''); }

function cuando(ms, ahora) {
  if (ahora === undefined) ahora = Date.now();
  var dif = ms - ahora;
  var a = Math.abs(Math.round(dif / 60000));
  if (a < 1) return dif >= 0 ? 'ahora mismo' : 'hace un momento';
  var dias = Math.floor(a / 1440);
  var cantidad;
  if (dias >= 2) cantidad = dias + ' días';
  else if (a < 60) cantidad = a + ' min';
  else {
    var resto = a % 60;
    cantidad = Math.floor(a / 60) + ' h' + (resto ? ' ' + resto + ' min' : '');
  }
  return (dif > 0 ? 'en ' : 'hace ') + cantidad;
}

function fecha(ms, opciones) {
  if (!ms) return '';
  return new Date(ms).toLocaleDateString('es-ES', opciones || { day: 'numeric', month: 'long' });
}

function hora(ms) {
  return new Date(ms).toLocaleTimeString('es-ES', { hour: '2-digit', minute: '2-digit' });
}

function horas(segundos) {
  var s = Number(segundos) || 0;
  var h = Math.floor(s / 3600);
  if (h >= 1) return h.toLocaleString('es-ES') + ' h';
  return Math.round(s / 60) + ' min';
}

function megas(bytes) {
  var b = Number(bytes) || 0;
  if (b >= 1073741824) return (b / 1073741824).toFixed(1) + ' GB';
  if (b >= 1048576) return Math.round(b / 1048576) + ' MB';
  return Math.max(1, Math.round(b / 1024)) + ' KB';
}

function masNueva(a, b) {
  var x = String(a).split(/[.-]/);
  var y = String(b).split(/[.-]/);
  for (var i = 0; i < 3; i++) {
    var p = Number(x[i]) || 0;
    var q = Number(y[i]) || 0;
    if (p !== q) return p > q;
  }
  return false;
}

function plural(n, palabra) { return n + ' ' + palabra + (n === 1 ? '' : 's'); }
function dos(n) { return n < 10 ? '0' + n : String(n); }
function lista(v) { return Array.isArray(v) ? v : []; }
// A count of the record, 0 when it is missing.
function cifra(v) { return v === null || v === undefined ? 0 : v; }

// ---- navigation ----

function irA(nombre) {
  vista = nombre;
  document.querySelectorAll('.menu-item').forEach(function (b) {
    b.classList.toggle('activo', b.getAttribute('data-vista') === nombre);
  });
  document.querySelectorAll('.vista').forEach(function (s) {
    s.classList.toggle('activa', s.id === 'v-' + nombre);
  });
  if (nombre === 'novedades') marcarNovedadesVistas();
  if (nombre === 'cuenta' && datos && datos.cuenta) {
    launcher.refrescarCuenta().then(function (c) {
      if (!datos) return;
      datos.cuenta = c;
      pintarCuenta();
    }, nada);
  }
}

function refrescar() {
  launcher.datos().then(pintar, function () { pintarEstado(null); });
}

// ---- whole paint ----

function pintar(d) {
  if (!d || typeof d !== 'object') return;
  datos = d;
  var l = d.launcher || {};
  if (l.web) web = l.web;
  if (l.lema) $('lema').textContent = l.lema;

  $('aviso').hidden = !l.aviso;
  $('texto-aviso').textContent = l.aviso || '';

  pintarActualizacion();
  $('enlace-discord').hidden = !l.discord;
  ponerFondos(l.fondos);
  pintarEstado(d.estado);
  pintarCuentaAtras();
  pintarNovedades();
  pintarEventos();
  pintarCuenta();
  $('sin-fivem').hidden = !!d.fivem;

  var area = d.cuenta && d.cuenta.area;
  var pruebas = !!(area && area.tester && d.ajustes && d.ajustes.servidorPruebas && l.conexionPruebas);
  var caido = !!d.estado && d.estado.situacion !== 'en-linea';
  var boton = $('conectar');
  // While a start is under way (or just succeeded) the press guard owns the button.
  if (!boton.classList.contains('abriendo') && !esperaConectar) boton.disabled = !d.fivem || !d.conexion;
  boton.classList.toggle('apagado', caido && !pruebas);
  boton.classList.toggle('pruebas', pruebas);
  $('texto-conectar').textContent = pruebas ? 'Servidor de pruebas' : 'Entrar a la ciudad';

  if (vista === 'novedades') marcarNovedadesVistas();
}

// ---- server state ----

function pintarEstado(e) {
  var tarjeta = $('estado');
  var dock = $('dock-estado');
  if (!e) {
    tarjeta.innerHTML = '<div class="estado-cabeza"><span class="punto p-apagado"></span><b>Estado no disponible</b></div>' +
      '<p class="estado-linea">No podemos consultar el servidor ahora mismo. Puedes intentar entrar igualmente.</p>';
    dock.innerHTML = '<span class="punto p-apagado"></span><b>Sin datos</b>';
    return;
  }
  var s = de(SITUACION, e.situacion) || SITUACION.caido;
  var jugadores = Number(e.jugadores) || 0;
  var ocupacion = e.maximo ? Math.min(100, Math.round(jugadores / Number(e.maximo) * 100)) || 0 : 0;
  var reinicio = e.proximoReinicio ? cuando(e.proximoReinicio) : 'sin programar';

  var h = '<div class="estado-cabeza"><span class="punto ' + s.punto + '"></span><b>' + s.texto + '</b>' +
    '<span class="estado-reinicio">Reinicio ' + esc(reinicio) + '</span></div>';

  if (e.situacion === 'en-linea') {
    h += '<div class="estado-cifras">' +
      '<div class="estado-jugadores"><b>' + esc(cifra(e.jugadores)) + '</b><span>/ ' + esc(cifra(e.maximo)) + ' en la ciudad</span></div>' +
      '<div class="estado-picos"><div><b>' + esc(e.picoHoy || 0) + '</b><small>Pico hoy</small></div>' +
      '<div><b>' + esc(e.picoSemana || 0) + '</b><small>Pico 7 días</small></div></div></div>' +
      '<div class="ocupacion"><div style="width:' + ocupacion + '%"></div></div>';
    var cuerpos = lista(e.cuerpos);
    var hayCiviles = e.civiles !== undefined && e.civiles !== null;
    if (cuerpos.length || hayCiviles) {
      h += '<div class="chips">';
      cuerpos.forEach(function (c) {
        c = c || {};
        var color = de(COLOR_CUERPO, String(c.siglas == null ? '' : c.siglas).toUpperCase()) || '#8a93a6';
        h += '<span class="chip" style="border-left-color:' + color + '"><b>' + esc(c.servicio) + '</b><small>' + esc(c.siglas) + '</small></span>';
      });
      if (hayCiviles) h += '<span class="chip" style="border-left-color:#8a93a6"><b>' + esc(e.civiles) + '</b><small>Civiles</small></span>';
      h += '</div>';
    }
  } else {
    var linea;
    if (e.situacion === 'reiniciando') linea = 'Se está reiniciando: podrás entrar en un par de minutos. Te avisamos cuando vuelva.';
    else if (e.situacion === 'apagado') linea = 'El staff lo ha apagado. Volverá en cuanto terminen.';
    else if (e.situacion === 'mantenimiento') linea = 'Estamos de mantenimiento. Te avisamos en cuanto se pueda entrar.';
    else linea = 'No responde.' + (e.ultimaVezEnLinea ? ' Última vez en línea ' + cuando(e.ultimaVezEnLinea) + '.' : '');
    h += '<p class="estado-linea">' + esc(linea) + '</p>';
  }
  h += grafica(e);
  tarjeta.innerHTML = h;

  var d = '<span class="punto ' + s.punto + '"></span><b>' + s.texto + '</b>';
  if (e.situacion === 'en-linea') d += '<i class="sep"></i><span>' + esc(cifra(e.jugadores)) + '/' + esc(cifra(e.maximo)) + ' jugadores</span>';
  d += '<i class="sep"></i><span class="tenue">Reinicio ' + esc(reinicio) + '</span>';
  dock.innerHTML = d;
}

function grafica(e) {
  var tramos = lista(e.tramos);
  if (!tramos.some(function (v) { return typeof v === 'number'; })) return '';
  var escala = Math.max(4, Number(e.maximo) || 0);
  tramos.forEach(function (v) { escala = Math.max(escala, Number(v) || 0); });
  var paso = 400 / Math.max(1, tramos.length - 1);
  var puntos = tramos.map(function (v, i) {
    var y = 64 - 4 - ((Number(v) || 0) / escala) * (64 - 10);
    return (i * paso).toFixed(1) + ',' + y.toFixed(1);
  });
  var linea = 'M' + puntos.join(' L');
  var area = linea + ' L400.0,64.0 L0.0,64.0 Z';
  var n = e.horasGrafica || 24;
  return '<div class="grafica">' +
    '<svg viewBox="0 0 400 64" preserveAspectRatio="none" role="img" aria-label="Jugadores en las últimas ' + esc(n) + ' horas">' +
    '<defs><linearGradient id="grafica-relleno" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="64">' +
    '<stop offset="0" stop-color="#e02b2b" stop-opacity="0.45"/><stop offset="1" stop-color="#1f4fd1" stop-opacity="0"/></linearGradient>' +
    '<linearGradient id="grafica-trazo" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="400" y2="0">' +
    '<stop offset="0" stop-color="#4677ff"/><stop offset="1" stop-color="#ff4646"/></linearGradient></defs>' +
    '<path class="grafica-area" d="' + area + '" fill="url(#grafica-relleno)"/>' +
    '<path class="grafica-linea" d="' + linea + '" fill="none" stroke="url(#grafica-trazo)" stroke-width="2" stroke-linejoin="round" stroke-linecap="round" vector-effect="non-scaling-stroke"/>' +
    '</svg>' +
    '<div class="grafica-pie"><span>hace ' + esc(n) + ' h</span><span>jugadores</span><span>ahora</span></div></div>';
}

// ---- backgrounds ----

function ponerFondos(entrada) {
  var nuevos = lista(entrada).filter(function (f) {
    return f && typeof f.url === 'string' && /^https?:\/\//.test(f.url);
  });
  var iguales = nuevos.length === fondos.length && nuevos.every(function (f, i) { return f.url === fondos[i].url; });
  if (iguales) return;
  fondos = nuevos;
  fondoActual = -1;
  if (fondos.length) cambiarFondo();
}

function cambiarFondo() {
  if (!fondos.length) return;
  fondoActual = (fondoActual + 1) % fondos.length;
  var enUso = fondos;
  var foto = fondos[fondoActual];
  var img = new Image();
  img.onload = function () {
    if (enUso !== fondos) return;
    var oculta = capaVisible === 'a' ? 'b' : 'a';
    var nueva = $('fondo-' + oculta);
    nueva.style.backgroundImage = 'url("' + urlFoto(foto.url) + '")';
    nueva.classList.add('visible');
    $('fondo-' + capaVisible).classList.remove('visible');
    capaVisible = oculta;
    var pie = $('pie-foto');
    if (foto.titulo || foto.personaje) {
      pie.innerHTML = 'Foto de la semana · <b>' + esc(foto.titulo || '') + '</b>' + (foto.personaje ? ' · ' + esc(foto.personaje) : '');
      pie.hidden = false;
    } else {
      pie.hidden = true;
    }
  };
  img.src = foto.url;
}

// ---- countdown ----

function pintarCuentaAtras() {
  if (!datos) return;
  var apertura = (datos.launcher || {}).apertura;
  var resta = apertura ? Number(apertura) - Date.now() : 0;
  var tarjeta = $('cuenta-atras');
  tarjeta.hidden = !(resta > 0);
  if (!(resta > 0)) return;
  var s = Math.floor(resta / 1000);
  $('ca-dias').textContent = dos(Math.floor(s / 86400));
  $('ca-horas').textContent = dos(Math.floor((s % 86400) / 3600));
  $('ca-min').textContent = dos(Math.floor((s % 3600) / 60));
  $('ca-seg').textContent = dos(s % 60);
  $('ca-fecha').textContent = fecha(apertura, { weekday: 'long', day: 'numeric', month: 'long' }) + ' a las ' + hora(apertura);
}

// ---- news ----

function esNueva(n) {
  var vistas = (datos && datos.ajustes && datos.ajustes.novedadesVistas) || 0;
  return !!(n && n.fecha && n.fecha > vistas);
}

function resumenNovedad(texto) {
  return String(texto == null ? '' : texto).split('\n')
    .map(function (l) { return l.trim(); })
    .filter(function (l) { return l && !/^\*\*[^*]+\*\*$/.test(l); })
    .map(function (l) { return l.replace(/^(?:[•-]|\*(?!\*))\s*/, '').replace(/\*\*/g, ''); })
    .slice(0, 2)
    .join(' · ');
}

function htmlNovedad(texto) {
  var html = '';
  String(texto == null ? '' : texto).replace(/\r\n?/g, '\n').split(/\n{2,}/).forEach(function (bloque) {
    var enLista = false;
    bloque.split('\n').map(function (l) { return l.trim(); }).filter(Boolean).forEach(function (l) {
      var titulo = /^\*\*([^*]+)\*\*$/.exec(l) || /^#{1,3}\s+(.*)$/.exec(l);
      if (titulo) {
        if (enLista) { html += '</ul>'; enLista = false; }
        html += '<h4>' + esc(titulo[1]) + '</h4>';
        return;
      }
      if (!enLista) { html += '<ul>'; enLista = true; }
      var item = esc(l.replace(/^(?:[•-]|\*(?!\*))\s*/, '')).replace(/\*\*(.+?)\*\*/g, '<b>$1</b>');
      html += '<li>' + item + '</li>';
    });
    if (enLista) html += '</ul>';
  });
  return html;
}

function pintarNovedades() {
  if (!datos) return;
  var novedades = datos.novedades;
  var nuevas = lista(novedades).filter(esNueva).length;
  var burbuja = $('burbuja-novedades');
  burbuja.textContent = String(nuevas);
  burbuja.hidden = nuevas === 0;

  var listaEl = $('novedades-lista');
  var detalle = $('novedad-detalle');
  if (!Array.isArray(novedades) || !novedades.length) {
    var vacia = Array.isArray(novedades);
    listaEl.innerHTML = '';
    detalle.innerHTML = '<div class="vacio">' + ICONO_NOVEDADES +
      '<h3>' + (vacia ? 'Sin novedades todavía' : 'No se han podido cargar') + '</h3>' +
      '<p class="tenue">' + (vacia ? 'Cuando el staff publique cambios, los verás aquí.' : 'Prueba en un rato.') + '</p></div>';
    $('lado-novedad').hidden = true;
    claveDetalle = '';
    return;
  }

  novedadElegida = Math.max(0, Math.min(novedadElegida, novedades.length - 1));
  listaEl.innerHTML = novedades.map(function (n, i) {
    n = n || {};
    return '<button type="button" class="novedad-item' + (i === novedadElegida ? ' activa' : '') + '" data-novedad="' + i + '">' +
      '<span class="novedad-fecha">' + esc(fecha(n.fecha)) + (esNueva(n) ? ' <span class="insignia">Nuevo</span>' : '') + '</span>' +
      '<b>' + esc(n.titulo || 'Novedades') + '</b>' +
      '<span class="novedad-resumen">' + esc(n.intro || resumenNovedad(n.texto)) + '</span></button>';
  }).join('');

  var elegida = novedades[novedadElegida] || {};
  var clave = novedadElegida + ':' + elegida.fecha + ':' + fondos.length;
  if (clave !== claveDetalle) {
    claveDetalle = clave;
    var foto = '';
    if (typeof elegida.foto === 'string' && elegida.foto.indexOf('https://') === 0) foto = elegida.foto;
    else if (fondos.length) foto = fondos[novedadElegida % fondos.length].url;
    detalle.innerHTML =
      '<div class="novedad-cabecera"' + (foto ? ' style="--foto:url(&quot;' + esc(urlFoto(foto)) + '&quot;)"' : '') + '>' +
      '<img class="novedad-logo" src="img/logo.png" alt=""></div>' +
      '<div class="novedad-contenido">' +
      '<div class="novedad-dia">' + esc(fecha(elegida.fecha, { weekday: 'long', day: 'numeric', month: 'long' })) + '</div>' +
      '<h2>' + esc(elegida.titulo || 'Novedades') + '</h2>' +
      (elegida.intro ? '<p class="novedad-intro">' + esc(elegida.intro) + '</p>' : '') +
      '<div class="novedad-texto">' + htmlNovedad(elegida.texto) + '</div></div>';
    detalle.scrollTop = 0;
  }
  pintarLadoNovedad(novedades[0]);
}

function pintarLadoNovedad(n) {
  var lado = $('lado-novedad');
  n = n || {};
  lado.innerHTML = '<div class="lado-etiqueta"><span class="lado-punto azul"></span>Última novedad' +
    (esNueva(n) ? ' <span class="insignia">Nuevo</span>' : '') + '</div>' +
    '<b class="lado-titulo">' + esc(n.titulo || 'Novedades') + '</b>' +
    '<p class="lado-texto">' + esc(n.intro || resumenNovedad(n.texto)) + '</p>';
  lado.hidden = false;
}

function marcarNovedadesVistas() {
  if (!datos) return;
  var primera = lista(datos.novedades)[0];
  var vistas = (datos.ajustes && datos.ajustes.novedadesVistas) || 0;
  if (!primera || !primera.fecha || !(primera.fecha > vistas)) return;
  launcher.ajustes({ novedadesVistas: primera.fecha }).then(function (r) {
    setTimeout(function () {
      if (datos) datos.ajustes = r;
      $('burbuja-novedades').hidden = true;
    }, 300);
  }, nada);
}

// ---- events ----

function pintarEventos() {
  if (!datos) return;
  var ahora = Date.now();
  var eventos = lista((datos.launcher || {}).eventos).filter(function (e) {
    return e && Number(e.inicio) > ahora - 7200000;
  });
  var pronto = eventos.filter(function (e) { return e.inicio > ahora && e.inicio - ahora <= 604800000; }).length;
  var burbuja = $('burbuja-eventos');
  burbuja.textContent = String(pronto);
  burbuja.hidden = pronto === 0;

  var lado = $('lado-evento');
  if (!eventos.length) {
    $('eventos').innerHTML = '<div class="tarjeta vacio">' + ICONO_CALENDARIO +
      '<h3>No hay eventos programados</h3><p class="tenue">Cuando el staff prepare uno, saldrá aquí y en #eventos del Discord.</p></div>';
    lado.hidden = true;
    return;
  }
  var diaLargo = { weekday: 'long', day: 'numeric', month: 'long' };
  $('eventos').innerHTML = eventos.map(function (e) {
    var empezado = e.inicio <= ahora;
    var d = new Date(e.inicio);
    return '<div class="tarjeta evento' + (empezado ? ' ahora' : '') + '">' +
      '<div class="evento-fecha"><span>' + esc(d.toLocaleDateString('es-ES', { month: 'short' }).replace('.', '')) + '</span><b>' + d.getDate() + '</b></div>' +
      '<div class="evento-texto"><h3>' + esc(e.titulo) + '</h3>' +
      '<p>' + esc(fecha(e.inicio, diaLargo) + ' a las ' + hora(e.inicio) + ' · ') +
      (empezado ? '<b>¡Está pasando ahora!</b>' : esc(cuando(e.inicio, ahora))) + '</p></div>' +
      (e.enlace ? '<button type="button" class="boton-secundario" data-abrir="' + esc(e.enlace) + '">Ver en Discord</button>' : '') +
      '</div>';
  }).join('');

  var primero = eventos[0];
  var ya = primero.inicio <= ahora;
  lado.innerHTML = '<div class="lado-etiqueta"><span class="lado-punto amarillo"></span>' + (ya ? 'Evento en marcha' : 'Próximo evento') + '</div>' +
    '<b class="lado-titulo">' + esc(primero.titulo) + '</b>' +
    '<p class="lado-texto">' + esc([fecha(primero.inicio, diaLargo), hora(primero.inicio), ya ? 'ahora' : cuando(primero.inicio, ahora)].join(' · ')) + '</p>';
  lado.hidden = false;
}

// ---- account ----

function avatarHtml(usuario, clase) {
  if (usuario && usuario.avatar) {
    return '<span class="' + clase + '" style="background-image:url(&quot;' + esc(urlFoto(usuario.avatar)) + '&quot;)"></span>';
  }
  return '<span class="' + clase + '">' + ICONO_DISCORD + '</span>';
}

function pintarMenuCuenta() {
  var c = datos && datos.cuenta;
  var u = c && c.usuario;
  var avatar = $('menu-avatar');
  if (u && u.avatar) {
    avatar.style.backgroundImage = 'url("' + urlFoto(u.avatar) + '")';
    avatar.innerHTML = '';
  } else {
    avatar.style.backgroundImage = '';
    avatar.innerHTML = ICONO_DISCORD;
  }
  if (!u) {
    $('menu-nombre').textContent = 'Entrar con Discord';
    $('menu-sub').textContent = 'Tus personajes y horas';
    return;
  }
  var area = c.area;
  var sub;
  if (area && area.dentro) sub = 'En la ciudad ahora';
  else if (area) sub = horas(area.segundos) + ' · ' + plural(lista(area.personajes).length, 'personaje');
  else sub = 'Discord conectado';
  $('menu-nombre').textContent = u.nombre == null ? '' : String(u.nombre);
  $('menu-sub').textContent = sub;
}

function pintarCuenta() {
  pintarMenuCuenta();
  pintarReporte();
  pintarAjustes();
  var caja = $('cuenta');
  var c = datos && datos.cuenta;
  var u = c && c.usuario;

  if (!u) {
    caja.innerHTML = '<div class="tarjeta entrar">' +
      '<span class="avatar avatar-grande">' + ICONO_DISCORD + '</span>' +
      '<h2>Tu cuenta de Toravel Kelvane</h2>' +
      '<p class="tenue">Entra con tu Discord para ver tus personajes, tus horas en la ciudad y tu historial. Solo vemos tu nombre y tu avatar.</p>' +
      '<button type="button" class="boton-discord" data-entrar' + (entrando ? ' disabled' : '') + '>' +
      (entrando ? 'Esperando al navegador…' : 'Entrar con Discord') + '</button>' +
      (entrando ? '<p class="tenue">Se ha abierto tu navegador. Acepta allí y vuelve aquí.</p>' : '') +
      '<div class="ventajas">' +
      '<div><b>Personajes</b><span>Cuerpo, rango, placa y horas de cada uno.</span></div>' +
      '<div><b>Historial</b><span>Tus sanciones y cuándo caducan, sin sorpresas.</span></div>' +
      '<div><b>Reportes</b><span>Manda fallos al staff con el log de FiveM.</span></div>' +
      '</div></div>';
    return;
  }

  var area = c.area;
  var linea;
  if (area && area.dentro) {
    linea = '<span class="punto p-ok"></span>En la ciudad ahora' + (area.dentro.personaje ? ' como ' + esc(area.dentro.personaje) : '');
  } else if (area && area.ultimo) {
    linea = 'Última vez en la ciudad ' + esc(cuando(area.ultimo));
  } else {
    linea = 'Aún no has entrado en la ciudad';
  }
  var h = '<div class="tarjeta perfil">' + avatarHtml(u, 'avatar avatar-grande') +
    '<div class="perfil-texto"><h2>' + esc(u.nombre) + '</h2><p>' + linea + '</p></div>' +
    '<div class="perfil-botones"><button type="button" class="boton-secundario" data-web="/mi-area">Ver en la web</button>' +
    '<button type="button" class="boton-secundario" id="salir-cuenta">Salir</button></div></div>';

  if (!area) {
    caja.innerHTML = h + '<div class="tarjeta limpio">No hemos podido cargar tus datos ahora mismo. Prueba en un rato.</div>';
    return;
  }

  var personajes = lista(area.personajes);
  var sanciones = lista(area.sanciones);
  var activas = sanciones.filter(function (s) { return s && s.estado === 'activa'; }).length;
  var abiertos = lista(area.tickets).filter(function (t) { return !(t && t.cerrado); }).length;

  h += '<div class="cifras">' +
    '<div class="cifra"><b>' + esc(horas(area.segundos)) + '</b><small>en la ciudad' +
    (area.desde ? ' desde el ' + esc(fecha(area.desde, { day: 'numeric', month: 'short', year: 'numeric' })) : '') + '</small></div>' +
    '<div class="cifra"><b>' + personajes.length + '</b><small>personaje' + (personajes.length === 1 ? '' : 's') + '</small></div>' +
    (activas
      ? '<div class="cifra alerta"><b>' + activas + '</b><small>sanci' + (activas === 1 ? 'ón activa' : 'ones activas') + '</small></div>'
      : '<div class="cifra"><b>' + sanciones.length + '</b><small>' + (sanciones.length === 1 ? 'sanción, ninguna activa' : 'sanciones, ninguna activa') + '</small></div>') +
    '<div class="cifra"><b>' + abiertos + '</b><small>tickets abiertos</small></div></div>';

  h += '<h3 class="seccion">Personajes</h3>';
  if (personajes.length) {
    h += '<div class="personajes">' + personajes.map(personajeHtml).join('') + '</div>';
  } else {
    h += '<div class="tarjeta limpio">' + (area.unido ? 'Aún no tienes personajes.' :
      'Todavía no hemos unido tu Discord a tu cuenta del juego. Se une sola la primera vez que entras en la ciudad.') + '</div>';
  }

  h += '<h3 class="seccion">Sanciones</h3>';
  if (sanciones.length) {
    var escala = area.escala || {};
    if (escala.verde || escala.amarilla || escala.roja) {
      h += '<div class="chips escala">' +
        '<span class="chip" style="border-left-color:#2ecc71">' + esc(escala.verde || 0) + ' de 3 verdes</span>' +
        '<span class="chip" style="border-left-color:#f1c40f">' + esc(escala.amarilla || 0) + ' de 3 amarillas</span>' +
        (escala.roja ? '<span class="chip" style="border-left-color:#e74c3c">' + esc(escala.roja) + ' roja' + (escala.roja === 1 ? '' : 's') + '</span>' : '') +
        '</div>';
    }
    h += '<div class="sanciones">' + sanciones.slice(0, 12).map(sancionHtml).join('') + '</div>';
  } else {
    h += '<div class="tarjeta limpio">Historial limpio. ¡Sigue así!</div>';
  }
  caja.innerHTML = h;
}

function personajeHtml(p) {
  p = p || {};
  var cuerpo = p.cuerpo;
  var color = cuerpo ? (de(COLOR_CLAVE, cuerpo.clave) || '#4677ff') : '#7d8695';
  var h = '<div class="tarjeta personaje" style="--color:' + color + '">' +
    '<div class="personaje-cabeza"><b>' + esc(p.nombre) + '</b>' + (p.placa ? '<span class="insignia gris">' + esc(p.placa) + '</span>' : '') + '</div>' +
    '<div class="personaje-cuerpo">' + esc((cuerpo && cuerpo.nombre) || p.trabajo || 'Civil') + '</div>';
  if (p.rango) {
    var rangos = lista(p.rangos);
    h += '<div class="personaje-rango"><span>' + esc(p.rango) + '</span>';
    if (rangos.length) {
      h += '<div class="escalera">' + rangos.map(function (r, i) {
        var clase = i < p.rangoIndice ? ' class="hecho"' : i === p.rangoIndice ? ' class="actual"' : '';
        return '<i' + clase + ' title="' + esc(r) + '"></i>';
      }).join('') + '</div>';
    }
    h += '</div>';
  }
  h += '<div class="personaje-datos"><div><small>Horas</small><b>' + esc(horas(p.segundos)) + '</b></div>' +
    (cuerpo
      ? '<div><small>Servicio 30 días</small><b>' + esc(horas(p.servicioMes)) + '</b></div>'
      : '<div><small>Última vez</small><b>' + esc(p.ultimo ? cuando(p.ultimo) : '—') + '</b></div>') +
    '</div></div>';
  return h;
}

function sancionHtml(s) {
  s = s || {};
  var color = de(COLOR_NIVEL, s.nivel) || '#7d8695';
  var estado = de(ESTADO_SANCION, s.estado);
  var detalle = fecha(s.fecha, { day: 'numeric', month: 'short', year: 'numeric' });
  if (s.hasta && s.estado === 'activa') detalle += ' · hasta el ' + fecha(s.hasta, { day: 'numeric', month: 'short' });
  if (s.caduca && !s.estado) detalle += ' · caduca ' + cuando(s.caduca);
  return '<div class="tarjeta sancion">' +
    '<div class="sancion-nivel"><span class="nivel-punto" style="background:' + color + '"></span>' + esc(s.nivelNombre || s.nombre) + '</div>' +
    '<div class="sancion-texto"><b>' + esc(s.nombre) + (s.motivo ? ' · ' + esc(s.motivo) : '') + '</b><small>' + esc(detalle) + '</small></div>' +
    (estado ? '<span class="insignia ' + estado.clase + '">' + estado.texto + '</span>' : '') +
    '</div>';
}

function entrarConDiscord() {
  if (entrando) return;
  entrando = true;
  pintarCuenta();
  irA('cuenta');
  launcher.entrar().then(function (r) {
    entrando = false;
    r = r || {};
    if (r.ok === true && datos) datos.cuenta = r.cuenta;
    pintarCuenta();
    if (r.ok === false && r.error !== 'Cancelado') mensaje(r.error, 'error');
  }, function () {
    entrando = false;
    pintarCuenta();
  });
}

// ---- help ----

function pintarReporte() {
  var conectado = !!(datos && datos.cuenta && datos.cuenta.usuario);
  $('reporte').hidden = !conectado;
  $('reporte-sin-cuenta').hidden = conectado;
}

function resultado(el, texto, clase) {
  el.hidden = !texto;
  el.textContent = texto || '';
  el.className = 'resultado' + (clase ? ' ' + clase : '');
}

function limpiarCache() {
  var boton = $('limpiar-cache');
  var linea = $('resultado-cache');
  boton.disabled = true;
  boton.textContent = 'Limpiando…';
  resultado(linea, '', '');
  function fin() { boton.disabled = false; boton.textContent = 'Limpiar caché'; }
  launcher.limpiarCache().then(function (r) {
    fin();
    r = r || {};
    if (r.ok) {
      if (r.bytes > 0) {
        resultado(linea, 'Listo: ' + megas(r.bytes) + ' de caché borrada' + (r.parcial === true ? ' (algún archivo estaba en uso)' : '') +
          '. La próxima vez que entres tardará un poco más en cargar.', 'ok');
      } else {
        resultado(linea, 'La caché ya estaba limpia.', 'ok');
      }
    } else {
      resultado(linea, r.error, 'error');
    }
  }, fin);
}

function revisarMods() {
  var boton = $('revisar-mods');
  var area = $('resultado-mods');
  boton.disabled = true;
  function fin() { boton.disabled = false; boton.textContent = 'Revisar otra vez'; }
  launcher.revisarMods().then(function (r) {
    fin();
    r = r || {};
    area.hidden = false;
    if (!r.ok) {
      area.innerHTML = '<div class="resultado error">' + esc(r.error) + '</div>';
      return;
    }
    var archivos = lista(r.archivos);
    if (!archivos.length) {
      area.innerHTML = '<div class="resultado ok">No tienes nada en mods ni en plugins. Todo en orden.</div>';
      return;
    }
    var n = archivos.filter(function (a) { return a && (a.tipo === 'riesgo' || a.tipo === 'aviso'); }).length;
    var h = n > 0
      ? '<div class="resultado error">Hay ' + n + ' archivo' + (n === 1 ? '' : 's') + ' que conviene revisar. Si alguno es un menú, un trainer o algo que te da ventaja, quítalo antes de entrar.</div>'
      : '<div class="resultado ok">Solo hay cosas visuales (ReShade o parecidos). No deberían darte problemas.</div>';
    archivos.forEach(function (a) {
      a = a || {};
      var tipo = de(TIPO_MOD, a.tipo);
      var tam = a.bytes > 0 ? megas(a.bytes) : a.esCarpeta ? 'carpeta' : '';
      h += '<div class="mod">' + (tipo ? '<span class="insignia ' + tipo.clase + '">' + tipo.texto + '</span>' : '') +
        '<code>' + esc(a.carpeta) + '\\' + esc(a.nombre) + '</code><span class="mod-tam">' + esc(tam) + '</span></div>';
    });
    h += '<div class="mods-botones"><button type="button" class="boton-secundario" data-carpeta="mods">Abrir mods</button>' +
      '<button type="button" class="boton-secundario" data-carpeta="plugins">Abrir plugins</button></div>';
    area.innerHTML = h;
  }, fin);
}

function enviarReporte(e) {
  e.preventDefault();
  var boton = $('enviar-reporte');
  var linea = $('resultado-reporte');
  var titulo = $('reporte-titulo');
  var texto = $('reporte-texto');
  boton.disabled = true;
  boton.textContent = 'Enviando…';
  resultado(linea, 'Juntando el log y enviando…', '');
  function fin() { boton.disabled = false; boton.textContent = 'Enviar reporte'; }
  launcher.reporte({
    titulo: titulo.value,
    texto: texto.value,
    log: $('reporte-log').checked,
    crash: $('reporte-crash').checked
  }).then(function (r) {
    fin();
    r = r || {};
    if (r.ok) {
      var adjuntos = lista(r.adjuntos);
      var s = '¡Gracias! Reporte n.º ' + (r.id == null ? '' : r.id) + ' enviado';
      if (adjuntos.length >= 2) s += ' con el log y el crash';
      else if (adjuntos.length === 1) s += ' con ' + (/^log/.test(String(adjuntos[0])) ? 'el log' : 'el crash');
      resultado(linea, s + '. El staff lo revisará en cuanto pueda.', 'ok');
      titulo.value = '';
      texto.value = '';
    } else {
      resultado(linea, r.error, 'error');
      if (!(datos && datos.cuenta)) pintarCuenta();
    }
  }, function () {
    fin();
    resultado(linea, '', '');
  });
}

// ---- settings ----

function pintarAjustes() {
  if (!datos) return;
  var a = datos.ajustes || {};
  var l = datos.launcher || {};
  var area = datos.cuenta && datos.cuenta.area;
  document.querySelectorAll('[data-ajuste]').forEach(function (c) {
    c.checked = !!de(a, c.getAttribute('data-ajuste'));
  });
  $('ajustes-beta').hidden = !(area && area.tester);
  $('ajuste-servidor-pruebas').hidden = !l.conexionPruebas;
  $('ajustes-staff').hidden = !((area && area.staff) || a.desarrolladorVisible);
  $('info-version').textContent = 'v' + (datos.version == null ? '' : datos.version) + (datos.portable ? ' (portable)' : '');
  var fivem = $('info-fivem');
  fivem.textContent = datos.fivem ? (datos.carpetaFivem || 'Instalado') : 'No encontrado';
  fivem.title = datos.carpetaFivem || '';
  $('info-conexion').textContent = datos.conexion || '—';
}

function cambiarAjustes(cambios) {
  launcher.ajustes(cambios).then(function (r) {
    if (!datos) return;
    datos.ajustes = r;
    pintar(datos);
  }, nada);
}

// ---- update strip ----

function pintarActualizacion() {
  if (!datos) return;
  var u = actualizacion || datos.actualizacion || { estado: 'manual' };
  var l = datos.launcher || {};
  var texto = '';
  var barra = false;
  var descargar = false;
  var reiniciar = false;
  if (u.estado === 'descargando') {
    var pct = Number(u.porcentaje) || 0;
    texto = 'Descargando la versión nueva del launcher' + (u.version ? ' (v' + u.version + ')' : '') + '… ' + pct + '%';
    barra = true;
    $('progreso-actualizacion').firstElementChild.style.width = pct + '%';
  } else if (u.estado === 'lista') {
    texto = 'La versión v' + (u.version == null ? '' : u.version) + ' está lista. Se instala sola al cerrar el launcher.';
    reiniciar = true;
  } else if (u.estado !== 'buscando' && l.version && l.descarga && masNueva(l.version, datos.version)) {
    texto = 'Hay una versión nueva del launcher (v' + l.version + ').';
    descargar = true;
  }
  $('texto-actualizacion').textContent = texto;
  $('actualizacion').hidden = !texto;
  $('progreso-actualizacion').hidden = !barra;
  $('descargar-version').hidden = !descargar;
  $('reiniciar-actualizar').hidden = !reiniciar;
}

// ---- dock ----

function mensaje(texto, clase) {
  var el = $('mensaje');
  clearTimeout(temporizadorMensaje);
  el.textContent = texto || '';
  el.className = 'mensaje' + (clase ? ' ' + clase : '');
  el.hidden = !texto;
  if (texto) temporizadorMensaje = setTimeout(function () { el.hidden = true; }, 9000);
}

function pintarArranque(p) {
  clearTimeout(temporizadorArranque);
  var caja = $('arranque');
  if (!p || p.fase === 'fin') {
    caja.hidden = true;
    return;
  }
  $('mensaje').hidden = true;
  caja.hidden = false;
  caja.classList.toggle('dentro', p.fase === 'dentro');
  $('texto-arranque').textContent = p.texto == null ? '' : String(p.texto);
  $('barra-arranque').style.width = (Number(p.porcentaje) || 0) + '%';
  temporizadorArranque = setTimeout(function () { caja.hidden = true; }, p.fase === 'dentro' ? 8000 : 90000);
}

function conectar() {
  var boton = $('conectar');
  boton.disabled = true;
  boton.classList.add('abriendo');
  mensaje('Abriendo FiveM…');
  launcher.conectar().then(function (r) {
    boton.classList.remove('abriendo');
    r = r || {};
    if (r.ok) {
      mensaje('');
      pintarArranque({ fase: 'abriendo', texto: r.pruebas === true ? 'Abriendo el servidor de pruebas…' : 'Abriendo FiveM…', porcentaje: 5 });
      esperaConectar = setTimeout(function () { esperaConectar = 0; boton.disabled = false; }, 5000);
    } else {
      mensaje(r.error, 'error');
      boton.disabled = false;
    }
  }, function () {
    boton.classList.remove('abriendo');
    boton.disabled = false;
  });
}

// ---- clicks ----

var CLICABLES = '[data-ventana],[data-vista],[data-abrir],[data-web],[data-entrar],[data-novedad],[data-carpeta],' +
  '#enlace-discord,#descargar-version,#reiniciar-actualizar,#salir-cuenta,#lado-evento,#lado-novedad';

function alClic(e) {
  var el = e.target instanceof Element ? e.target.closest(CLICABLES) : null;
  if (!el) return;
  var l = (datos && datos.launcher) || {};
  if (el.hasAttribute('data-ventana')) launcher.ventana(el.getAttribute('data-ventana')).catch(nada);
  else if (el.hasAttribute('data-vista')) irA(el.getAttribute('data-vista'));
  else if (el.hasAttribute('data-abrir')) launcher.abrir(el.getAttribute('data-abrir')).catch(nada);
  else if (el.hasAttribute('data-web')) launcher.abrir(web + el.getAttribute('data-web')).catch(nada);
  else if (el.hasAttribute('data-entrar')) entrarConDiscord();
  else if (el.hasAttribute('data-carpeta')) launcher.abrirCarpeta(el.getAttribute('data-carpeta')).catch(nada);
  else if (el.hasAttribute('data-novedad')) {
    novedadElegida = Number(el.getAttribute('data-novedad')) || 0;
    pintarNovedades();
  } else if (el.id === 'lado-evento') irA('eventos');
  else if (el.id === 'lado-novedad') {
    novedadElegida = 0;
    pintarNovedades();
    irA('novedades');
  } else if (el.id === 'salir-cuenta') {
    launcher.salirCuenta().then(function () {
      if (!datos) return;
      datos.cuenta = null;
      datos.ajustes = datos.ajustes || {};
      datos.ajustes.versionesPrueba = false;
      datos.ajustes.servidorPruebas = false;
      pintar(datos);
    }, nada);
  } else if (el.id === 'enlace-discord') {
    if (l.discord) launcher.abrir(l.discord).catch(nada);
  } else if (el.id === 'descargar-version') {
    if (l.descarga) launcher.abrir(l.descarga).catch(nada);
  } else if (el.id === 'reiniciar-actualizar') {
    el.disabled = true;
    el.textContent = 'Reiniciando…';
    launcher.actualizar().catch(nada);
  }
}

// ---- start ----

setInterval(function () { if (fondos.length > 1) cambiarFondo(); }, 12000);
setInterval(pintarCuentaAtras, 1000);

$('conectar').addEventListener('click', conectar);
$('limpiar-cache').addEventListener('click', limpiarCache);
$('revisar-mods').addEventListener('click', revisarMods);
$('reporte').addEventListener('submit', enviarReporte);
document.querySelectorAll('[data-ajuste]').forEach(function (c) {
  c.addEventListener('change', function () {
    var cambios = {};
    cambios[c.getAttribute('data-ajuste')] = c.checked;
    cambiarAjustes(cambios);
  });
});
document.addEventListener('keydown', function (e) {
  if (!e.ctrlKey || !e.shiftKey || e.code !== 'KeyD') return;
  if (vista !== 'ajustes' || !datos) return;
  e.preventDefault();
  cambiarAjustes({ desarrolladorVisible: !(datos.ajustes && datos.ajustes.desarrolladorVisible) });
});
document.addEventListener('click', alClic);
document.querySelector('.barra').addEventListener('dblclick', function (e) {
  if (e.target instanceof Element && e.target.closest('.barra-botones, button')) return;
  launcher.ventana('maximizar').catch(nada);
});

launcher.alActualizar(function (u) { actualizacion = u; pintarActualizacion(); }).catch(nada);
launcher.alDatos(pintar).catch(nada);
launcher.alArranque(pintarArranque).catch(nada);
launcher.alMaximizar(function (m) { document.body.classList.toggle('maximizada', m === true); }).catch(nada);

refrescar();
