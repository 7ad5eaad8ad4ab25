// The page's only door to the core: app.js talks to `launcher`, never to the shell.
(function () {
  'use strict';

  var shell = window.__TKVL__;

  function invocar(comando, argumentos) {
    // JSON round trip drops keys whose value is undefined, so a missing
    // parameter reaches the core as a missing key and the shell refuses it.
    return shell.invocar(comando, argumentos === undefined ? {} : JSON.parse(JSON.stringify(argumentos)));
  }

  function escuchar(evento, fn) {
    return shell.escuchar(evento, function (registro) {
      fn(registro.payload);
    });
  }

  var launcher = Object.freeze({
    datos: function () { return invocar('datos'); },
    conectar: function () { return invocar('conectar'); },
    abrir: function (url) { return invocar('abrir', { url: url }); },
    ajustes: function (cambios) { return invocar('ajustes', { cambios: cambios }); },
    ventana: function (accion) { return invocar('ventana', { accion: accion }); },
    actualizar: function () { return invocar('actualizar'); },
    entrar: function () { return invocar('cuenta_entrar'); },
    salirCuenta: function () { return invocar('cuenta_salir'); },
    refrescarCuenta: function () { return invocar('cuenta_refrescar'); },
    limpiarCache: function () { return invocar('fivem_limpiar'); },
    revisarMods: function () { return invocar('fivem_mods'); },
    abrirCarpeta: function (cual) { return invocar('fivem_carpeta', { cual: cual }); },
    reporte: function (datos) { return invocar('reporte', { datos: datos }); },
    alDatos: function (fn) { return escuchar('datos', fn); },
    alActualizar: function (fn) { return escuchar('actualizacion', fn); },
    alArranque: function (fn) { return escuchar('arranque', fn); },
    alMaximizar: function (fn) { return escuchar('maximizada', fn); }
  });

  window.launcher = launcher;

  // The window has no native frame: pressing the title bar moves it.
  document.addEventListener('mousedown', function (e) {
    if (e.button !== 0 || e.detail !== 1) return;
    var t = e.target;
    if (!(t instanceof Element)) return;
    if (!t.closest('.barra')) return;
    if (t.closest('.barra-botones') || t.closest('button')) return;
    // A drag that cannot start is not reported.
    var inicio = shell.arrastrar();
    if (inicio && typeof inicio.then === 'function') inicio.then(null, function () {});
  });
})();
