// Bottom dock: the message line, the launch progress and the connect button.

const Dock = (function () {
  const { pagina } = Estado;
  const { $, textoDe, numeroDe } = Formato;

  function mensaje(texto, clase) {
    var el = $('mensaje');
    var t = pagina.temporizadores;
    clearTimeout(t.mensaje);
    el.textContent = texto || '';
    el.className = 'mensaje' + (clase ? ' ' + clase : '');
    el.title = texto || '';
    el.hidden = !texto;
    if (texto) t.mensaje = setTimeout(function () { el.hidden = true; }, 9000);
  }

  function pintarArranque(p) {
    var t = pagina.temporizadores;
    clearTimeout(t.arranque);
    var caja = $('arranque');
    if (!p || p.fase === 'fin') {
      caja.hidden = true;
      return;
    }
    $('mensaje').hidden = true;
    caja.hidden = false;
    caja.classList.toggle('dentro', p.fase === 'dentro');
    var texto = textoDe(p.texto);
    $('texto-arranque').textContent = texto;
    $('texto-arranque').title = texto;
    $('barra-arranque').style.width = numeroDe(p.porcentaje) + '%';
    t.arranque = setTimeout(function () { caja.hidden = true; }, p.fase === 'dentro' ? 8000 : 90000);
  }

  function conectar() {
    var boton = $('conectar');
    var t = pagina.temporizadores;
    boton.disabled = true;
    boton.classList.add('abriendo');
    mensaje('Abriendo FiveM…');
    launcher.conectar().then(function (r) {
      boton.classList.remove('abriendo');
      r = r || {};
      if (r.ok) {
        mensaje('');
        pintarArranque({ fase: 'abriendo', texto: r.pruebas === true ? 'Abriendo el servidor de pruebas…' : 'Abriendo FiveM…', porcentaje: 5 });
        t.conectar = setTimeout(function () { t.conectar = 0; boton.disabled = false; }, 5000);
      } else {
        mensaje(r.error, 'error');
        boton.disabled = false;
      }
    }, function () {
      boton.classList.remove('abriendo');
      boton.disabled = false;
    });
  }

  return { mensaje, pintarArranque, conectar };
})();
