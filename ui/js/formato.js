// Text and number helpers; none of them touches the page.

const Formato = (function () {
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

  // A time of the record (ms since 1970), or null when it is not a usable number: a text
  // such as "mañana" or "1775318400000" would otherwise paint as NaN or Invalid Date.
  function tiempo(v) {
    return typeof v === 'number' && isFinite(v) && Math.abs(v) <= 8.64e15 ? v : null;
  }

  // A value shown as plain text: texts and numbers as they are, anything else as nothing.
  function textoDe(v) {
    if (typeof v === 'string') return v;
    return typeof v === 'number' && isFinite(v) ? String(v) : '';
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
    var x = textoDe(a).split(/[.-]/);
    var y = textoDe(b).split(/[.-]/);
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

  return { $, nada, de, esc, urlFoto, tiempo, textoDe, cuando, fecha, hora, horas, megas, masNueva, plural, dos, lista, cifra };
})();
