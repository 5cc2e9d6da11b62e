'use strict';
// Every route module of the stand-in backend, registered in this order.

const modules = [
  require('./health'),
  require('../gateway'), // first after health: later modules add gateway methods through io.gateway
  require('./control'),
  require('./app_update'),
  require('./error_reports'),
  require('./analytics'),
  require('./oauth'),
  require('./auth'),
  require('./chat'),
  require('../seed'), // after chat: seeds its store
  require('./timeline'), // after chat: the assistant answers the messages that the chat routes store
  require('./uploads'),
  require('./storage'), // after uploads: serves the bytes of their attachments
  require('./account'),
  require('./tasks'), // after chat: a task's conversation is a chat conversation
  require('./profile'),
  require('./onboarding'),
  require('./updates'),
  require('./store'),
  require('./creator'),
  require('./notifications'),
  require('./journey'), // after chat: links its conversations to goals
  require('./echo'),
];

function registerAll(router, state, io) {
  for (const m of modules) m.register(router, state, io);
}

module.exports = { registerAll };
