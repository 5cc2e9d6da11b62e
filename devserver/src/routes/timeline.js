'use strict';
// The gateway's timeline methods and the scripted assistant (after the chat routes, which own the store).

const { attachAssistant } = require('../assistant');

function register(router, state, io) {
  attachAssistant(router, state, io);
}

module.exports = { register };
