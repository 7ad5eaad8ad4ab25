// Start view: server card and dock state, player graph, background photos, countdown.

const Inicio = (function () {
  const { pagina } = Estado;
  const { SITUACION, LINEA_SITUACION, COLOR_CUERPO, DIA_LARGO } = Tablas;
  const { $, de, urlFoto, tiempo, textoDe, numeroDe, cuando, fecha, hora, dos, lista, cifra } = Formato;
  const { copiar, campo, QUITAR, rellenar, poner } = Plantillas;

  function pintarEstado(e) {
    var tarjeta = $('estado');
    var dock = $('dock-estado');
    if (!e) {
      var sin = copiar('estado-cabeza');
      campo(sin, 'punto').classList.add('p-apagado');
      rellenar(sin, { texto: 'Estado no disponible', reinicio: QUITAR });
      var linea = copiar('estado-linea');
      rellenar(linea, { linea: 'No podemos consultar el servidor ahora mismo. Puedes intentar entrar igualmente.' });
      poner(tarjeta, sin, linea);
      var dockSin = copiar('dock-estado');
      campo(dockSin, 'punto').classList.add('p-apagado');
      rellenar(dockSin, { texto: 'Sin datos', 'sep-jugadores': QUITAR, jugadores: QUITAR, 'sep-reinicio': QUITAR, reinicio: QUITAR });
      poner(dock, dockSin);
      return;
    }
    var s = de(SITUACION, e.situacion) || SITUACION.caido;
    var enLinea = e.situacion === 'en-linea';
    var jugadores = numeroDe(e.jugadores);
    var maximo = numeroDe(e.maximo);
    var ocupacion = maximo ? Math.min(100, Math.round(jugadores / maximo * 100)) || 0 : 0;
    var reinicio = tiempo(e.proximoReinicio) ? cuando(e.proximoReinicio) : 'sin programar';

    var cabeza = copiar('estado-cabeza');
    campo(cabeza, 'punto').classList.add(s.punto);
    rellenar(cabeza, { texto: s.texto, reinicio: 'Reinicio ' + reinicio });
    var partes = [cabeza];

    if (enLinea) {
      var cifras = copiar('estado-cifras');
      rellenar(cifras, {
        jugadores: cifra(e.jugadores), maximo: '/ ' + cifra(e.maximo) + ' en la ciudad',
        hoy: cifra(e.picoHoy), semana: cifra(e.picoSemana)
      });
      campo(cifras, 'ocupacion').style.width = ocupacion + '%';
      partes.push(cifras);
      var cuerpos = lista(e.cuerpos);
      var hayCiviles = typeof e.civiles === 'string' || typeof e.civiles === 'number';
      if (cuerpos.length || hayCiviles) {
        var chips = document.createElement('div');
        chips.className = 'chips';
        cuerpos.forEach(function (c) {
          c = c && typeof c === 'object' ? c : {};
          var color = de(COLOR_CUERPO, textoDe(c.siglas).toUpperCase()) || '#8a93a6';
          chips.appendChild(chip(c.servicio, c.siglas, color));
        });
        if (hayCiviles) chips.appendChild(chip(e.civiles, 'Civiles', '#8a93a6'));
        partes.push(chips);
      }
    } else {
      var ultima = tiempo(e.ultimaVezEnLinea);
      var texto = de(LINEA_SITUACION, e.situacion) ||
        'No responde.' + (ultima ? ' Última vez en línea ' + cuando(ultima) + '.' : '');
      partes.push(rellenar(copiar('estado-linea'), { linea: texto }));
    }
    var g = grafica(e);
    if (g) partes.push(g);
    poner.apply(null, [tarjeta].concat(partes));

    var d = copiar('dock-estado');
    campo(d, 'punto').classList.add(s.punto);
    rellenar(d, {
      texto: s.texto,
      'sep-jugadores': enLinea ? '' : QUITAR,
      jugadores: enLinea ? cifra(e.jugadores) + '/' + cifra(e.maximo) + ' jugadores' : QUITAR,
      reinicio: 'Reinicio ' + reinicio
    });
    poner(dock, d);
  }

  function chip(valor, nombre, color) {
    var c = rellenar(copiar('chip'), { valor: valor, nombre: nombre });
    c.firstElementChild.style.borderLeftColor = color;
    return c;
  }

  function grafica(e) {
    var tramos = lista(e.tramos);
    if (!tramos.some(function (v) { return typeof v === 'number'; })) return null;
    var escala = Math.max(4, numeroDe(e.maximo));
    tramos.forEach(function (v) { escala = Math.max(escala, numeroDe(v)); });
    var paso = 400 / Math.max(1, tramos.length - 1);
    var puntos = tramos.map(function (v, i) {
      var y = 64 - 4 - (numeroDe(v) / escala) * (64 - 10);
      return (i * paso).toFixed(1) + ',' + y.toFixed(1);
    });
    var linea = 'M' + puntos.join(' L');
    var n = (e.horasGrafica && textoDe(e.horasGrafica)) || 24;
    var g = copiar('grafica');
    g.querySelector('svg').setAttribute('aria-label', 'Jugadores en las últimas ' + n + ' horas');
    g.querySelector('.grafica-area').setAttribute('d', linea + ' L400.0,64.0 L0.0,64.0 Z');
    g.querySelector('.grafica-linea').setAttribute('d', linea);
    return rellenar(g, { desde: 'hace ' + n + ' h' });
  }

  // ---- backgrounds ----

  function ponerFondos(entrada) {
    var nuevos = lista(entrada).filter(function (f) {
      return f && typeof f.url === 'string' && /^https?:\/\//.test(f.url);
    });
    var iguales = nuevos.length === pagina.fondos.length &&
      nuevos.every(function (f, i) { return f.url === pagina.fondos[i].url; });
    if (iguales) return;
    pagina.fondos = nuevos;
    pagina.fondoActual = -1;
    if (nuevos.length) cambiarFondo();
  }

  function cambiarFondo() {
    var enUso = pagina.fondos;
    if (!enUso.length) return;
    pagina.fondoActual = (pagina.fondoActual + 1) % enUso.length;
    var foto = enUso[pagina.fondoActual];
    var img = new Image();
    img.onload = function () {
      if (enUso !== pagina.fondos) return;
      var oculta = pagina.capaVisible === 'a' ? 'b' : 'a';
      var nueva = $('fondo-' + oculta);
      nueva.style.backgroundImage = 'url("' + urlFoto(foto.url) + '")';
      cruzarFondos(nueva, $('fondo-' + pagina.capaVisible));
      pagina.capaVisible = oculta;
      var pie = $('pie-foto');
      var personaje = textoDe(foto.personaje);
      if (textoDe(foto.titulo) || personaje) {
        poner(pie, rellenar(copiar('pie-foto'), {
          titulo: textoDe(foto.titulo), personaje: personaje ? ' · ' + personaje : QUITAR
        }));
        pie.hidden = false;
      } else {
        pie.hidden = true;
      }
    };
    img.src = foto.url;
  }

  var DURACION_FUNDIDO = 1600;

  // The leaving layer keeps its drift until it has faded out, so the picture does not jump.
  function cruzarFondos(nueva, vieja) {
    var t = pagina.temporizadores;
    clearTimeout(t.fundido);
    nueva.classList.remove('saliendo');
    nueva.classList.add('visible');
    vieja.classList.remove('visible');
    vieja.classList.add('saliendo');
    t.fundido = setTimeout(function () { vieja.classList.remove('saliendo'); }, DURACION_FUNDIDO + 100);
  }

  // ---- countdown ----

  function pintarCuentaAtras() {
    if (!pagina.datos) return;
    var apertura = tiempo((pagina.datos.launcher || {}).apertura);
    var resta = apertura ? apertura - Date.now() : 0;
    var tarjeta = $('cuenta-atras');
    tarjeta.hidden = !(resta > 0);
    if (!(resta > 0)) return;
    var s = Math.floor(resta / 1000);
    cambiarTexto($('ca-dias'), dos(Math.floor(s / 86400)));
    cambiarTexto($('ca-horas'), dos(Math.floor((s % 86400) / 3600)));
    cambiarTexto($('ca-min'), dos(Math.floor((s % 3600) / 60)));
    cambiarTexto($('ca-seg'), dos(s % 60));
    cambiarTexto($('ca-fecha'), fecha(apertura, DIA_LARGO) + ' a las ' + hora(apertura));
  }

  // Over the photo every text painted again costs: one that has not changed is left alone.
  function cambiarTexto(el, texto) {
    if (el.textContent !== texto) el.textContent = texto;
  }

  return { pintarEstado, ponerFondos, cambiarFondo, pintarCuentaAtras };
})();
