// Settings view.

const Ajustes = (function () {
  const { pagina } = Estado;
  const { $, de, textoDe } = Formato;

  function pintarAjustes() {
    var datos = pagina.datos;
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
    $('info-version').textContent = 'v' + textoDe(datos.version) + (datos.portable ? ' (portable)' : '');
    var fivem = $('info-fivem');
    fivem.textContent = datos.fivem ? (textoDe(datos.carpetaFivem) || 'Instalado') : 'No encontrado';
    fivem.title = textoDe(datos.carpetaFivem);
    $('info-conexion').textContent = textoDe(datos.conexion) || '—';
  }

  return { pintarAjustes };
})();
