// Cards come from the <template> elements of index.html; the script only fills their
// slots (marked data-campo) with plain text, so no text of the record becomes markup.

const Plantillas = (function () {
  const { textoDe } = Formato;

  function copiar(id) {
    return document.getElementById('t-' + id).content.cloneNode(true);
  }

  function campo(raiz, nombre) {
    return raiz.querySelector('[data-campo="' + nombre + '"]');
  }

  // Marks a slot to be removed rather than filled.
  var QUITAR = {};

  // Sets each named slot's text (a value other than a text or number gives the empty text);
  // QUITAR removes it.
  function rellenar(raiz, textos) {
    Object.keys(textos).forEach(function (nombre) {
      var el = campo(raiz, nombre);
      if (!el) return;
      var v = textos[nombre];
      if (v === QUITAR) el.remove();
      else el.textContent = textoDe(v);
    });
    return raiz;
  }

  // Replaces an element's children by the given nodes.
  function poner(el) {
    el.replaceChildren.apply(el, Array.prototype.slice.call(arguments, 1));
  }

  function iconoDiscord() { return copiar('discord'); }

  return { copiar, campo, QUITAR, rellenar, poner, iconoDiscord };
})();
