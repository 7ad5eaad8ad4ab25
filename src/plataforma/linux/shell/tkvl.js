// The shell's page-side interface, injected before any page script: window.__TKVL__.
(function () {
  'use strict';

  var canal = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tkvl;
  if (!canal || window.__TKVL__) return;
  var enviarAlShell = canal.postMessage.bind(canal);
  var oyentes = new Map();
  var siguiente = 1;

  // Every message is one JSON text; the reply is one too: {"valor": ...} or {"error": "..."}.
  function pedir(mensaje) {
    return enviarAlShell(JSON.stringify(mensaje)).then(function (texto) {
      var respuesta = JSON.parse(texto);
      if (Object.prototype.hasOwnProperty.call(respuesta, 'error')) throw respuesta.error;
      return respuesta.valor;
    }, function (e) {
      throw (e && e.message) ? e.message : String(e);
    });
  }

  function invocar(comando, argumentos) {
    return pedir({ operacion: 'invocar', comando: String(comando), argumentos: argumentos === undefined ? {} : argumentos });
  }

  function escuchar(evento, fn) {
    evento = String(evento);
    if (typeof fn !== 'function') return Promise.reject('Escuchar necesita una función.');
    return pedir({ operacion: 'escuchar', evento: evento }).then(function () {
      var id = siguiente++;
      oyentes.set(id, { evento: evento, fn: fn });
      return function dejarDeEscuchar() {
        if (!oyentes.delete(id)) return Promise.resolve();
        return pedir({ operacion: 'dejar_de_escuchar', evento: evento }).then(function () {});
      };
    });
  }

  function arrastrar() {
    return pedir({ operacion: 'arrastrar' }).then(function () {});
  }

  // The shell delivers events here: the payload arrives as JSON text.
  function entregar(evento, texto) {
    var payload = JSON.parse(texto);
    oyentes.forEach(function (oyente) {
      if (oyente.evento !== evento) return;
      try {
        oyente.fn({ evento: evento, payload: payload });
      } catch (e) {
        setTimeout(function () { throw e; });
      }
    });
  }

  Object.defineProperty(window, '__TKVL__', {
    value: Object.freeze({ invocar: invocar, escuchar: escuchar, arrastrar: arrastrar }),
    writable: false, configurable: false, enumerable: false
  });
  Object.defineProperty(window, '__TKVL_EVENTO__', {
    value: entregar, writable: false, configurable: false, enumerable: false
  });
})();
