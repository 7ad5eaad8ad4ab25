// Text and number helpers; none of them touches the page.

const Formato = (function () {
  function $(id) { return document.getElementById(id); }
  function nada() {}

  // Lookup that ignores inherited names such as "constructor" coming from the record.
  function de(tabla, clave) {
    return typeof clave === 'string' && Object.prototype.hasOwnProperty.call(tabla, clave) ? tabla[clave] : undefined;
  }

  function esc(v) {
    return textoDe(v)
      .replace(/&/g, '&amp;')
      .replace(/</g, '&lt;')
      .replace(/>/g, '&gt;')
      .replace(/"/g, '&quot;')
      .replace(/'/g, '&#39;');
  }

  // A picture address as the quoted string of a CSS url("…"): double quotes go, and every
  // character that could end the string or escape out of it (backslash, line breaks and the
  // other control characters) is written as a CSS escape, so the address stays one value.
  function urlFoto(u) {
    return textoDe(u).replace(/"/g, '').replace(/[\\\u0000-\u001f\u007f]/g, function (c) {
      return '\\' + c.charCodeAt(0).toString(16) + ' ';
    });
  }

  // A time of the record (ms since 1970), or null when it is not a usable number: a text
  // such as "mañana" or "1775318400000" would otherwise paint as NaN or Invalid Date.
  function tiempo(v) {
    return typeof v === 'number' && isFinite(v) && Math.abs(v) <= 8.64e15 ? v : null;
  }

  // The one way a value of the record becomes text: texts and numbers as they are, anything
  // else as nothing. It never throws: String() and "+" do on an object such as
  // {"toString": "x"}, and so do Number() and comparisons.
  function textoDe(v) {
    if (typeof v === 'string') return v;
    return typeof v === 'number' && isFinite(v) ? String(v) : '';
  }

  // A number of the record: a number, or a text that reads as one; anything else is 0.
  function numeroDe(v) {
    var n = typeof v === 'number' ? v : typeof v === 'string' ? Number(v) : NaN;
    return isFinite(n) ? n : 0;
  }

  function cuando(ms, ahora) {
    if (tiempo(ms) === null) return '';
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
    if (!tiempo(ms)) return '';
    return new Date(ms).toLocaleDateString('es-ES', opciones || { day: 'numeric', month: 'long' });
  }

  function hora(ms) {
    if (tiempo(ms) === null) return '';
    return new Date(ms).toLocaleTimeString('es-ES', { hour: '2-digit', minute: '2-digit' });
  }

  function horas(segundos) {
    var s = numeroDe(segundos);
    var h = Math.floor(s / 3600);
    if (h >= 1) return h.toLocaleString('es-ES') + ' h';
    return Math.round(s / 60) + ' min';
  }

  function megas(bytes) {
    var b = numeroDe(bytes);
    if (b >= 1073741824) return (b / 1073741824).toFixed(1) + ' GB';
    if (b >= 1048576) return Math.round(b / 1048576) + ' MB';
    return Math.max(1, Math.round(b / 1024)) + ' KB';
  }

  function masNueva(a, b) {
    var x = textoDe(a).split(/[.-]/);
    var y = textoDe(b).split(/[.-]/);
    for (var i = 0; i < 3; i++) {
      var p = numeroDe(x[i]);
      var q = numeroDe(y[i]);
      if (p !== q) return p > q;
    }
    return false;
  }

  function plural(n, palabra) { return n + ' ' + palabra + (n === 1 ? '' : 's'); }
  function dos(n) { return n < 10 ? '0' + n : String(n); }
  function lista(v) { return Array.isArray(v) ? v : []; }
  // A count of the record as text, 0 when it is missing or of another kind.
  function cifra(v) { return textoDe(v) || '0'; }

  // Runs one part of a paint; a fault in it is reported as an uncaught one would be, without
  // stopping the parts after it.
  function aparte(parte) {
    try {
      parte();
    } catch (e) {
      reportError(e);
    }
  }

  return { $, nada, de, esc, urlFoto, tiempo, textoDe, numeroDe, cuando, fecha, hora, horas, megas, masNueva, plural, dos, lista, cifra, aparte };
})();
