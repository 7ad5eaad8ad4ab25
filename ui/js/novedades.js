// News view, the news side card and the "seen" mark.

const Novedades = (function () {
  const { pagina } = Estado;
  const { DIA_LARGO } = Tablas;
  const { $, nada, esc, urlFoto, tiempo, textoDe, fecha, lista } = Formato;
  const { copiar, campo, QUITAR, rellenar, poner } = Plantillas;

  function esNueva(n) {
    var vistas = tiempo(pagina.datos && pagina.datos.ajustes && pagina.datos.ajustes.novedadesVistas) || 0;
    var f = tiempo(n && n.fecha);
    return !!(f && f > vistas);
  }

  function resumenNovedad(texto) {
    return textoDe(texto).split('\n')
      .map(function (l) { return l.trim(); })
      .filter(function (l) { return l && !/^\*\*[^*]+\*\*$/.test(l); })
      .map(function (l) { return l.replace(/^(?:[•-]|\*(?!\*))\s*/, '').replace(/\*\*/g, ''); })
      .slice(0, 2)
      .join(' · ');
  }

  // The news body's own small markup: headings, bulleted lists and bold, around escaped text.
  function htmlNovedad(texto) {
    var html = '';
    textoDe(texto).replace(/\r\n?/g, '\n').split(/\n{2,}/).forEach(function (bloque) {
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

  function tituloNovedad(n) { return textoDe(n.titulo) || 'Novedades'; }
  function resumen(n) { return textoDe(n.intro) || resumenNovedad(n.texto); }
  function objeto(v) { return v && typeof v === 'object' ? v : {}; }

  function pintarNovedades() {
    var datos = pagina.datos;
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
      poner(listaEl);
      poner(detalle, rellenar(copiar('vacio-novedades'), {
        titulo: vacia ? 'Sin novedades todavía' : 'No se han podido cargar',
        linea: vacia ? 'Cuando el staff publique cambios, los verás aquí.' : 'Prueba en un rato.'
      }));
      $('lado-novedad').hidden = true;
      pagina.claveDetalle = '';
      return;
    }

    var elegida = pagina.novedadElegida = Math.max(0, Math.min(pagina.novedadElegida, novedades.length - 1));
    poner.apply(null, [listaEl].concat(novedades.map(function (n, i) {
      n = objeto(n);
      var item = rellenar(copiar('novedad-item'), {
        fecha: fecha(n.fecha), nuevo: esNueva(n) ? 'Nuevo' : QUITAR, titulo: tituloNovedad(n), resumen: resumen(n)
      });
      var boton = item.firstElementChild;
      boton.setAttribute('data-novedad', String(i));
      if (i === elegida) boton.classList.add('activa');
      return item;
    })));

    var n = objeto(novedades[elegida]);
    var fondos = pagina.fondos;
    var clave = elegida + ':' + textoDe(n.fecha) + ':' + fondos.length;
    if (clave !== pagina.claveDetalle) {
      pagina.claveDetalle = clave;
      var foto = '';
      if (typeof n.foto === 'string' && n.foto.indexOf('https://') === 0) foto = n.foto;
      else if (fondos.length) foto = fondos[elegida % fondos.length].url;
      var d = rellenar(copiar('novedad-detalle'), {
        dia: fecha(n.fecha, DIA_LARGO), titulo: tituloNovedad(n), intro: textoDe(n.intro) || QUITAR
      });
      if (foto) campo(d, 'cabecera').style.setProperty('--foto', 'url("' + urlFoto(foto) + '")');
      campo(d, 'texto').innerHTML = htmlNovedad(n.texto);
      poner(detalle, d);
      detalle.scrollTop = 0;
    }
    pintarLadoNovedad(novedades[0]);
  }

  function pintarLadoNovedad(n) {
    var lado = $('lado-novedad');
    n = objeto(n);
    var c = rellenar(copiar('lado'), {
      etiqueta: 'Última novedad', nuevo: esNueva(n) ? 'Nuevo' : QUITAR, titulo: tituloNovedad(n), texto: resumen(n)
    });
    campo(c, 'punto').classList.add('azul');
    poner(lado, c);
    lado.hidden = false;
  }

  function marcarNovedadesVistas() {
    var datos = pagina.datos;
    if (!datos) return;
    var primera = tiempo(objeto(lista(datos.novedades)[0]).fecha);
    var vistas = tiempo(datos.ajustes && datos.ajustes.novedadesVistas) || 0;
    if (!primera || !(primera > vistas)) return;
    launcher.ajustes({ novedadesVistas: primera }).then(function (r) {
      setTimeout(function () {
        if (pagina.datos) pagina.datos.ajustes = r;
        $('burbuja-novedades').hidden = true;
      }, 300);
    }, nada);
  }

  return { pintarNovedades, marcarNovedadesVistas };
})();
