// Drives the shell's page interface and hands what it saw to the test core.
(function () {
  'use strict';
  var shell = window.__TKVL__;
  var r = {};

  function resultado(promesa) {
    return promesa.then(function (v) { return { valor: v }; }, function (e) { return { error: e }; });
  }
  function pausa(ms) { return new Promise(function (listo) { setTimeout(listo, ms); }); }

  var imagen = new Promise(function (listo) {
    var img = document.getElementById('falta');
    if (img.complete && img.naturalWidth === 0) listo(true);
    img.addEventListener('error', function () { listo(true); });
    img.addEventListener('load', function () { listo(false); });
  });

  (async function () {
    r.eco = await resultado(shell.invocar('eco', { a: 1, b: 'ñ «»' }));
    r.sinRespuesta = await resultado(shell.invocar('sin_respuesta', {}));
    r.desconocido = await resultado(shell.invocar('desconocido', {}));
    r.prohibido = await resultado(shell.invocar('prohibido', {}));
    r.argumentoNoObjeto = await resultado(shell.invocar('eco', 5));
    r.escucharMal = await resultado(shell.escuchar('no válido', function () {}));
    r.mensajeDeUnMega = await resultado(shell.invocar('eco', { texto: 'x'.repeat(1024 * 1024) }));
    var medio = await resultado(shell.invocar('eco', { texto: 'x'.repeat(200 * 1024) }));
    r.mensajeDe200K = medio.valor ? medio.valor.texto.length : medio;

    var vistos = [];
    var dejar = await shell.escuchar('datos', function (e) { vistos.push(e); });
    await shell.escuchar('otro', function (e) { vistos.push(e); });
    await shell.invocar('emitir', { evento: 'datos', payload: { x: 1 } });
    await pausa(500);
    await dejar();
    await shell.invocar('emitir', { evento: 'datos', payload: { x: 2 } });
    await pausa(500);
    r.eventos = vistos;

    try { window.__TKVL__ = null; } catch (e) { /* read-only */ }
    r.interfazFija = window.__TKVL__ === shell && Object.isFrozen(shell);
    r.imagen404 = await imagen;
    r.guionEnLineaBloqueado = window.enLinea === undefined;
    r.avisosNegados = typeof Notification === 'undefined' ? 'sin Notification' : await Notification.requestPermission();
    r.ubicacionNegada = await new Promise(function (listo) {
      if (!navigator.geolocation) return listo('sin geolocalización');
      navigator.geolocation.getCurrentPosition(function () { listo('concedida'); }, function (e) { listo(e.code); });
      setTimeout(function () { listo('sin respuesta'); }, 3000);
    });
    document.getElementById('estado').textContent = 'hecho';
    await shell.invocar('fin', { resultados: r });
  })();
})();
