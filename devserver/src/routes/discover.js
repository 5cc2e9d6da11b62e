'use strict';
// The Discover storefront: GET "/saas-store/discover" answers, inside the envelope's "data", the
// store's agent catalog, its tool categories, 20 creators' skills (some without a category, a
// logo, a cover, a price or a rating; one owned, one whose "owned" is the text "true"), a
// storefront whose hero is a skill with two sections (one landscape), and the ranked lists
// "trending", "topFree" and "topPaid", each holding an entry of an unknown kind and one whose id
// names nothing. The older requests the client falls back on: GET "/creator-public/catalog" (the
// skills as a plain array) and GET "/creator-market/owned" (ownership rows with "promptId").
// Control: POST /__control/discover {"failing": true, "noSkills": true, "legacyFailing": true}
// fails the storefront, leaves "skills" out of it, or fails both older requests (omitted keys keep
// their value); POST /__control/discover/reset restores the defaults.

const TITLES = [
  ['mail-summary', 'Mail summary', 'email', 'Inbox digests every morning'],
  ['meeting-notes', 'Meeting notes', 'work', 'Turn calls into action items'],
  ['trip-brief', 'Trip brief', 'travel', 'One page for every journey'],
  ['budget-check', 'Budget check', 'finance', 'Where the money went this month'],
  ['cold-email', 'Cold email writer', 'email', 'Outreach that gets answers'],
  ['data-pipeline', 'data pipeline tools', 'work', 'Clean and join your tables'],
  ['poem-coach', 'Poem coach', 'writing', 'Feedback on every line'],
  ['recipe-planner', 'Recipe planner', 'home', 'A week of dinners in a minute'],
  ['pitch-deck', 'Pitch deck outline', 'work', 'Ten slides, one story'],
  ['study-cards', 'Study cards', 'learning', 'Flash cards from any text'],
  ['job-tracker', 'Job tracker', 'career', 'Every application in one place'],
  ['tweet-thread', 'Thread composer', 'social', 'Long thoughts, short posts'],
  ['contract-reader', 'Contract reader', 'legal', 'The clauses that matter'],
  ['bug-triage', 'Bug triage', 'work', 'Sort issues by what hurts'],
  ['gift-ideas', 'Gift ideas', 'home', 'Something they will like'],
  ['daily-plan', 'Daily plan', null, 'Your day in three blocks'],
  ['reading-list', 'Reading list', null, 'What to read next'],
  ['sql-helper', 'SQL helper', 'work', 'Queries from plain words'],
  ['podcast-notes', 'Podcast notes', 'learning', 'Episodes into outlines'],
  ['habit-coach', 'Habit coach', 'health', 'Small steps every day'],
];

function seedSkills() {
  return TITLES.map(([id, title, category, summary], i) => {
    const skill = { id, title, summary, creatorName: ['Ana Ruiz', 'Ben Okafor', 'Mailroom Labs', ''][i % 4],
      creatorHandle: ['ana', 'ben', 'mailroom', 'anon'][i % 4], priceCents: (i % 3) * 500, priceCredits: (i % 3) * 50,
      ratingAverage: 3.5 + (i % 4) * 0.4, ratingCount: i * 3, owned: i === 1,
      logoUrl: i % 5 === 0 ? '' : `https://cdn.osvara.test/skills/${id}.png`,
      coverUrl: i % 4 === 0 ? `https://cdn.osvara.test/covers/${id}.jpg` : '' };
    if (category) skill.category = category;
    if (i === 7) { delete skill.priceCredits; delete skill.priceCents; }
    if (i === 8) { delete skill.ratingAverage; delete skill.ratingCount; }
    if (i === 9) delete skill.logoUrl;
    if (i === 10) skill.owned = 'true';
    if (i === 11) skill.priceCredits = '30';
    return skill;
  });
}

const STOREFRONT = {
  version: 1, heroPackId: 'ready-calendar', heroSkillId: 'mail-summary',
  sections: [
    { id: 'picks', title: 'Editors\' picks', layout: 'landscape', packIds: ['ready-calendar', 'gone-pack'],
      skillIds: ['poem-coach', 'pitch-deck', 'trip-brief'] },
    { id: 'work', title: 'For your work week', layout: 'list', packIds: ['workspace-mail'],
      skillIds: ['meeting-notes', 'bug-triage', 'sql-helper', 'data-pipeline', 'job-tracker', 'cold-email', 'nope'] },
  ],
};

const RANKS = {
  trending: [{ kind: 'skill', id: 'cold-email' }, { kind: 'agent', id: 'ready-calendar' },
    { kind: 'ai_tool', id: 'ready-calendar' }, { kind: 'skill', id: 'missing-skill' }, { kind: 'skill', id: 'daily-plan' }],
  topFree: [{ kind: 'ai_tool', id: 'free-notes' }, { kind: 'skill', id: 'poem-coach' }, { kind: 'bundle', id: 'x' },
    { kind: 'skill', id: 'tweet-thread' }, { kind: 'ai_tool', id: 'no-such-pack' }],
  topPaid: [{ kind: 'ai_tool', id: 'priced-research' }, { kind: 'skill', id: 'trip-brief' },
    { kind: 'skill', id: 'ghost' }, { kind: 'course', id: 'trip-brief' }],
};

function defaultSwitches() {
  return { failing: false, noSkills: false, legacyFailing: false };
}

// store: { catalog(ctx), categories } from the store module.
function register(router, state, store) {
  const discover = { skills: seedSkills(), switches: defaultSwitches() };

  router.get('/saas-store/discover', (ctx) => {
    if (discover.switches.failing) return ctx.reply(503, undefined, 'The storefront is unavailable');
    const payload = { catalog: store.catalog(ctx), toolCategories: store.categories, storefront: STOREFRONT,
      trending: RANKS.trending, topFree: RANKS.topFree, topPaid: RANKS.topPaid };
    if (!discover.switches.noSkills) payload.skills = [...discover.skills, 'not a skill', 7];
    return ctx.reply(200, payload);
  });
  router.get('/creator-public/catalog', (ctx) => {
    if (discover.switches.legacyFailing) return ctx.reply(503, undefined, 'The creator catalog is unavailable');
    return ctx.json(200, discover.skills);
  });
  router.get('/creator-market/owned', (ctx) => {
    if (discover.switches.legacyFailing) return ctx.reply(503, undefined, 'Ownership is unavailable');
    return ctx.json(200, discover.skills.filter((s) => s.owned === true).map((s) => ({ promptId: s.id, enabled: true })));
  });
  router.post('/__control/discover', (ctx) => {
    Object.assign(discover.switches, ctx.body || {});
    ctx.json(200, { ok: true, switches: discover.switches });
  });
  router.post('/__control/discover/reset', (ctx) => {
    discover.skills = seedSkills();
    discover.switches = defaultSwitches();
    ctx.json(200, { ok: true });
  });
}

module.exports = { register };
