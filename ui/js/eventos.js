// Events view and the event side card.

const Eventos = (function () {
  const { pagina } = Estado;
  const { DIA_LARGO } = Tablas;
  const { $, tiempo, textoDe, cuando, fecha, hora, lista } = Formato;
  const { copiar, campo, QUITAR, rellenar, poner } = Plantillas;

  function pintarEventos() {
    var datos = pagina.datos;
    if (!datos) return;
    var ahora = Date.now();
    // An event without a usable start time is not shown at all.
    var eventos = lista((datos.launcher || {}).eventos).filter(function (e) {
      return e && tiempo(e.inicio) !== null && e.inicio > ahora - 7200000;
    });
    var pronto = eventos.filter(function (e) { return e.inicio > ahora && e.inicio - ahora <= 604800000; }).length;
    var burbuja = $('burbuja-eventos');
    burbuja.textContent = String(pronto);
    burbuja.hidden = pronto === 0;

    var lado = $('lado-evento');
    if (!eventos.length) {
      poner($('eventos'), copiar('vacio-eventos'));
      lado.hidden = true;
      return;
    }
    poner.apply(null, [$('eventos')].concat(eventos.map(function (e) {
      var empezado = e.inicio <= ahora;
      var d = new Date(e.inicio);
      var c = rellenar(copiar('evento'), {
        mes: d.toLocaleDateString('es-ES', { month: 'short' }).replace('.', ''),
        dia: d.getDate(),
        titulo: e.titulo,
        cuando: fecha(e.inicio, DIA_LARGO) + ' a las ' + hora(e.inicio) + ' · ' + (empezado ? '' : cuando(e.inicio, ahora)),
        ahora: empezado ? '¡Está pasando ahora!' : QUITAR,
        enlace: textoDe(e.enlace) ? 'Ver en Discord' : QUITAR
      });
      if (empezado) c.firstElementChild.classList.add('ahora');
      if (textoDe(e.enlace)) campo(c, 'enlace').setAttribute('data-abrir', textoDe(e.enlace));
      return c;
    })));

    var primero = eventos[0];
    var ya = primero.inicio <= ahora;
    var l = rellenar(copiar('lado'), {
      etiqueta: ya ? 'Evento en marcha' : 'Próximo evento', nuevo: QUITAR, titulo: primero.titulo,
      texto: [fecha(primero.inicio, DIA_LARGO), hora(primero.inicio), ya ? 'ahora' : cuando(primero.inicio, ahora)].join(' · ')
    });
    campo(l, 'punto').classList.add('amarillo');
    poner(lado, l);
    lado.hidden = false;
  }

  return { pintarEventos };
})();
