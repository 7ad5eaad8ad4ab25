// Fixed tables of the page.

const Tablas = (function () {
  var SITUACION = {
    'en-linea': { punto: 'p-ok', texto: 'En línea' },
    'caido': { punto: 'p-mal', texto: 'Sin respuesta' },
    'reiniciando': { punto: 'p-aviso', texto: 'Reiniciando' },
    'apagado': { punto: 'p-apagado', texto: 'Apagado' },
    'mantenimiento': { punto: 'p-aviso', texto: 'Mantenimiento' }
  };

  var LINEA_SITUACION = {
    'reiniciando': 'Se está reiniciando: podrás entrar en un par de minutos. Te avisamos cuando vuelva.',
    'apagado': 'El staff lo ha apagado. Volverá en cuanto terminen.',
    'mantenimiento': 'Estamos de mantenimiento. Te avisamos en cuanto se pueda entrar.'
  };

  var COLOR_CUERPO = {
    'CNP': '#1f4fd1', 'GLT': '#2f80ed', 'ORVIA': '#f5c400', 'ORVIA-PC': '#f5c400',
    'BOMBEROS': '#d62828', 'BOM': '#d62828', 'KRAL': '#d62828'
  };

  var COLOR_CLAVE = {
    'cnp': '#3b6cff', 'glt': '#2f80ed', 'orvia': '#f5c400', 'kral': '#e5383b', 'bomberos': '#e5383b'
  };

  var COLOR_NIVEL = {
    'advertencia': '#9aa0a6', 'verde': '#2ecc71', 'amarilla': '#f1c40f', 'roja': '#e74c3c',
    'negra': '#6b7280', 'ninguno': '#7d8695'
  };

  var ESTADO_SANCION = {
    'activa': { clase: 'mal', texto: 'Activa' },
    'cumplida': { clase: 'gris', texto: 'Cumplida' },
    'levantada': { clase: 'ok', texto: 'Levantada' },
    'acumulada': { clase: 'gris', texto: 'Acumulada' },
    'caducada': { clase: 'gris', texto: 'Caducada' }
  };

  var TIPO_MOD = {
    'riesgo': { clase: 'mal', texto: 'Riesgo' },
    'aviso': { clase: 'beta', texto: 'Revisa' },
    'visual': { clase: 'ok', texto: 'Visual' },
    'info': { clase: 'gris', texto: 'Otro' }
  };

  var DIA_LARGO = { weekday: 'long', day: 'numeric', month: 'long' };
  var DIA_CON_ANO = { day: 'numeric', month: 'short', year: 'numeric' };

  return { SITUACION, LINEA_SITUACION, COLOR_CUERPO, COLOR_CLAVE, COLOR_NIVEL, ESTADO_SANCION, TIPO_MOD, DIA_LARGO, DIA_CON_ANO };
})();
