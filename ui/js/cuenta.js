// Account: the menu's account button, the account view and the report form's need of an account.

const Cuenta = (function () {
  const { pagina } = Estado;
  const { COLOR_CLAVE, COLOR_NIVEL, ESTADO_SANCION, DIA_CON_ANO } = Tablas;
  const { $, de, urlFoto, tiempo, textoDe, cuando, fecha, horas, plural, lista, cifra } = Formato;
  const { copiar, campo, QUITAR, rellenar, poner, iconoDiscord } = Plantillas;
  const { pintarAjustes } = Ajustes;

  function ponerAvatar(el, usuario) {
    if (usuario && textoDe(usuario.avatar)) {
      el.style.backgroundImage = 'url("' + urlFoto(usuario.avatar) + '")';
      poner(el);
    } else {
      el.style.backgroundImage = '';
      poner(el, iconoDiscord());
    }
  }

  function pintarMenuCuenta() {
    var c = pagina.datos && pagina.datos.cuenta;
    var u = c && c.usuario;
    ponerAvatar($('menu-avatar'), u);
    if (!u) {
      $('menu-nombre').textContent = 'Entrar con Discord';
      $('menu-sub').textContent = 'Tus personajes y horas';
      return;
    }
    var area = c.area;
    var sub;
    if (area && area.dentro) sub = 'En la ciudad ahora';
    else if (area) sub = horas(area.segundos) + ' · ' + plural(lista(area.personajes).length, 'personaje');
    else sub = 'Discord conectado';
    $('menu-nombre').textContent = textoDe(u.nombre);
    $('menu-sub').textContent = sub;
  }

  // The help view's report form needs an account; without one it asks to sign in.
  function pintarReporte() {
    var c = pagina.datos && pagina.datos.cuenta;
    var conectado = !!(c && c.usuario);
    $('reporte').hidden = !conectado;
    $('reporte-sin-cuenta').hidden = conectado;
  }

  function pintarCuenta() {
    pintarMenuCuenta();
    pintarReporte();
    pintarAjustes();
    var caja = $('cuenta');
    var c = pagina.datos && pagina.datos.cuenta;
    var u = c && c.usuario;

    if (!u) {
      var entrando = pagina.entrando;
      var t = rellenar(copiar('cuenta-entrar'), {
        boton: entrando ? 'Esperando al navegador…' : 'Entrar con Discord',
        espera: entrando ? 'Se ha abierto tu navegador. Acepta allí y vuelve aquí.' : QUITAR
      });
      campo(t, 'boton').disabled = entrando;
      ponerAvatar(campo(t, 'avatar'), null);
      poner(caja, t);
      return;
    }

    var area = c.area;
    var perfil = copiar('perfil');
    ponerAvatar(campo(perfil, 'avatar'), u);
    rellenar(perfil, { nombre: u.nombre });
    var ultimo = tiempo(area && area.ultimo);
    if (area && area.dentro) {
      var personaje = textoDe(area.dentro.personaje);
      rellenar(perfil, { linea: 'En la ciudad ahora' + (personaje ? ' como ' + personaje : '') });
    } else {
      campo(perfil, 'dentro').remove();
      rellenar(perfil, { linea: ultimo ? 'Última vez en la ciudad ' + cuando(ultimo) : 'Aún no has entrado en la ciudad' });
    }
    if (!area) {
      poner(caja, perfil, limpio('No hemos podido cargar tus datos ahora mismo. Prueba en un rato.'));
      return;
    }

    var personajes = lista(area.personajes);
    var sanciones = lista(area.sanciones);
    var activas = sanciones.filter(function (s) { return s && s.estado === 'activa'; }).length;
    var abiertos = lista(area.tickets).filter(function (t) { return !(t && t.cerrado); }).length;
    var cifras = rellenar(copiar('cifras'), {
      horas: horas(area.segundos),
      desde: 'en la ciudad' + (tiempo(area.desde) ? ' desde el ' + fecha(area.desde, DIA_CON_ANO) : ''),
      personajes: personajes.length,
      'personajes-texto': 'personaje' + (personajes.length === 1 ? '' : 's'),
      sanciones: activas || sanciones.length,
      'sanciones-texto': activas ? 'sanci' + (activas === 1 ? 'ón activa' : 'ones activas')
        : sanciones.length === 1 ? 'sanción, ninguna activa' : 'sanciones, ninguna activa',
      tickets: abiertos
    });
    if (activas) campo(cifras, 'sancion').classList.add('alerta');

    var partes = [perfil, cifras, seccion('Personajes')];
    if (personajes.length) {
      var rejilla = document.createElement('div');
      rejilla.className = 'personajes';
      personajes.forEach(function (p) { rejilla.appendChild(tarjetaPersonaje(p || {})); });
      partes.push(rejilla);
    } else {
      partes.push(limpio(area.unido ? 'Aún no tienes personajes.' :
        'Todavía no hemos unido tu Discord a tu cuenta del juego. Se une sola la primera vez que entras en la ciudad.'));
    }

    partes.push(seccion('Sanciones'));
    if (sanciones.length) {
      var escala = area.escala || {};
      var roja = escala.roja ? textoDe(escala.roja) : '';
      if (escala.verde || escala.amarilla || escala.roja) {
        var chips = rellenar(copiar('escala'), {
          verde: cifra(escala.verde) + ' de 3 verdes',
          amarilla: cifra(escala.amarilla) + ' de 3 amarillas',
          roja: roja ? roja + ' roja' + (escala.roja === 1 ? '' : 's') : QUITAR
        });
        partes.push(chips);
      }
      var filas = document.createElement('div');
      filas.className = 'sanciones';
      sanciones.slice(0, 12).forEach(function (s) { filas.appendChild(tarjetaSancion(s || {})); });
      partes.push(filas);
    } else {
      partes.push(limpio('Historial limpio. ¡Sigue así!'));
    }
    poner.apply(null, [caja].concat(partes));
  }

  function seccion(texto) {
    var h = document.createElement('h3');
    h.className = 'seccion';
    h.textContent = texto;
    return h;
  }

  function limpio(texto) {
    var d = document.createElement('div');
    d.className = 'tarjeta limpio';
    d.textContent = texto;
    return d;
  }

  function tarjetaPersonaje(p) {
    var cuerpo = p.cuerpo;
    var color = cuerpo ? (de(COLOR_CLAVE, cuerpo.clave) || '#4677ff') : '#7d8695';
    var rango = textoDe(p.rango);
    var t = rellenar(copiar('personaje'), {
      nombre: p.nombre,
      placa: textoDe(p.placa) || QUITAR,
      cuerpo: textoDe(cuerpo && cuerpo.nombre) || textoDe(p.trabajo) || 'Civil',
      rango: rango || QUITAR,
      horas: horas(p.segundos),
      'ultimo-titulo': cuerpo ? 'Servicio 30 días' : 'Última vez',
      ultimo: cuerpo ? horas(p.servicioMes) : (tiempo(p.ultimo) ? cuando(p.ultimo) : '—')
    });
    t.firstElementChild.style.setProperty('--color', color);
    var rangos = lista(p.rangos);
    var escalera = campo(t, 'escalera');
    var indice = typeof p.rangoIndice === 'number' ? p.rangoIndice : NaN;
    if (!rango) campo(t, 'rango-fila').remove();
    else if (!rangos.length) escalera.remove();
    else {
      rangos.forEach(function (r, i) {
        var peldano = document.createElement('i');
        if (i < indice) peldano.className = 'hecho';
        else if (i === indice) peldano.className = 'actual';
        peldano.title = textoDe(r);
        escalera.appendChild(peldano);
      });
    }
    return t;
  }

  function tarjetaSancion(s) {
    var estado = de(ESTADO_SANCION, s.estado);
    var detalle = fecha(s.fecha, DIA_CON_ANO);
    if (tiempo(s.hasta) && s.estado === 'activa') detalle += ' · hasta el ' + fecha(s.hasta, { day: 'numeric', month: 'short' });
    if (tiempo(s.caduca) && !s.estado) detalle += ' · caduca ' + cuando(s.caduca);
    var t = rellenar(copiar('sancion'), {
      nivel: textoDe(s.nivelNombre) || s.nombre,
      linea: textoDe(s.nombre) + (textoDe(s.motivo) ? ' · ' + textoDe(s.motivo) : ''),
      detalle: detalle,
      estado: estado ? estado.texto : QUITAR
    });
    campo(t, 'punto').style.background = de(COLOR_NIVEL, s.nivel) || '#7d8695';
    if (estado) campo(t, 'estado').classList.add(estado.clase);
    return t;
  }

  return { pintarCuenta };
})();
