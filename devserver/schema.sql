-- The devserver's schema, as a list of migrations. The database records the
-- last one applied in PRAGMA user_version; at start every later one runs in
-- its own transaction. Append new migrations; never edit an applied one.
-- Times are milliseconds since 1970-01-01 UTC unless a column says otherwise.

-- migration: 1
CREATE TABLE accounts (
  id              TEXT PRIMARY KEY,
  username        TEXT NOT NULL UNIQUE COLLATE NOCASE,
  email           TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash   TEXT,                  -- argon2id; NULL: the account cannot sign in
  rank            TEXT NOT NULL DEFAULT 'Player',
  joined_at       INTEGER NOT NULL,
  language        TEXT,
  minecraft_uuid  TEXT,
  minecraft_name  TEXT,
  game_connection TEXT
);

CREATE TABLE roles (
  id    INTEGER PRIMARY KEY,
  name  TEXT NOT NULL UNIQUE,
  level INTEGER NOT NULL
);

CREATE TABLE role_permissions (
  role_id    INTEGER NOT NULL REFERENCES roles(id) ON DELETE CASCADE,
  permission TEXT NOT NULL,
  PRIMARY KEY (role_id, permission)
);

CREATE TABLE account_roles (
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  role_id    INTEGER NOT NULL REFERENCES roles(id) ON DELETE CASCADE,
  PRIMARY KEY (account_id, role_id)
);

CREATE TABLE sessions (
  id           TEXT PRIMARY KEY,         -- public id, shown in the sessions list
  token_hash   TEXT NOT NULL UNIQUE,     -- BLAKE2b of the bearer token, hex
  account_id   TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  device_name  TEXT NOT NULL,
  audience     TEXT NOT NULL,
  peer         TEXT NOT NULL,
  created_at   INTEGER NOT NULL,
  last_seen_at INTEGER NOT NULL,
  expires_at   INTEGER NOT NULL,
  revoked_at   INTEGER
);
CREATE INDEX sessions_by_account ON sessions(account_id);

CREATE TABLE security_events (
  id         INTEGER PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  action     TEXT NOT NULL,
  peer       TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX security_events_by_account ON security_events(account_id, created_at);

CREATE TABLE notices (
  id         INTEGER PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  text       TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  read_at    INTEGER
);
CREATE INDEX notices_by_account ON notices(account_id, created_at);

CREATE TABLE tickets (
  id         INTEGER PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  subject    TEXT NOT NULL,
  status     TEXT NOT NULL CHECK (status IN ('OPEN', 'IN PROGRESS', 'WAITING FOR PLAYER', 'WAITING FOR SUPPORT', 'RESOLVED', 'CLOSED')),
  created_at INTEGER NOT NULL
);

CREATE TABLE reports (
  id          INTEGER PRIMARY KEY,
  reporter_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  target_id   TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  reason      TEXT NOT NULL,
  status      TEXT NOT NULL CHECK (status IN ('OPEN', 'INVESTIGATING', 'RESOLVED', 'DISMISSED')),
  created_at  INTEGER NOT NULL
);

CREATE TABLE player_metrics (
  account_id         TEXT PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
  play_time_seconds  INTEGER NOT NULL,
  blocks_mined       INTEGER NOT NULL,
  blocks_placed      INTEGER NOT NULL,
  distance_walked    REAL NOT NULL,      -- metres
  flight_time        INTEGER NOT NULL,   -- seconds
  explored_area      INTEGER NOT NULL,   -- chunks
  mobs_defeated      INTEGER NOT NULL,
  deaths             INTEGER NOT NULL,
  quests_completed   INTEGER NOT NULL
);

-- Punishments, warnings and notes. Expiry: permanent = 1 means "never";
-- otherwise expires_at NULL means "not known" (warnings, notes, old imports).
CREATE TABLE player_records (
  id             INTEGER PRIMARY KEY,
  account_id     TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  type           TEXT NOT NULL,
  punishment_id  INTEGER NOT NULL UNIQUE,
  reason         TEXT NOT NULL,
  duration       TEXT,
  author         TEXT NOT NULL,
  created_at     INTEGER NOT NULL,
  issued_at      INTEGER,               -- NULL: a legacy record from before issue times were kept
  expires_at     INTEGER,
  permanent      INTEGER NOT NULL DEFAULT 0,
  revoked_at     INTEGER,
  revoked_by     TEXT,
  revoke_reason  TEXT
);
CREATE INDEX player_records_by_account ON player_records(account_id, created_at);

-- migration: 2
-- The game-server instances. What runs lives in the devserver's instance
-- agent; this is what survives a restart.
CREATE TABLE game_servers (
  id             TEXT PRIMARY KEY,          -- the server key
  name           TEXT NOT NULL,
  kind           TEXT NOT NULL,             -- auth, lobby, survival, custom
  host           TEXT NOT NULL,
  port           INTEGER NOT NULL,
  status_source  TEXT NOT NULL,             -- 'minecraft': run from the Halvarn panel; 'bridge': managed here
  memory_mb      INTEGER NOT NULL,
  max_players    INTEGER NOT NULL,
  command        TEXT,                      -- JSON array: program and arguments; NULL: the simulator
  provisioned    INTEGER NOT NULL DEFAULT 0,
  failure        TEXT,
  run_wanted     INTEGER NOT NULL DEFAULT 0, -- started again when the devserver starts
  created_at     INTEGER NOT NULL
);

-- migration: 3
-- The task boards: one row a task, in the order the board lists them, and
-- its activity history, one line a change, appended by the server.
CREATE TABLE board_tasks (
  seq         INTEGER PRIMARY KEY,
  id          TEXT NOT NULL UNIQUE,
  title       TEXT NOT NULL,
  description TEXT NOT NULL,
  assignee    TEXT NOT NULL,
  due         TEXT NOT NULL,   -- year-month-day, or empty
  priority    TEXT NOT NULL CHECK (priority IN ('Low', 'Normal', 'High', 'Urgent')),
  stage       TEXT NOT NULL CHECK (stage IN ('Backlog', 'To do', 'In progress', 'Review', 'Done')),
  created_at  INTEGER NOT NULL,
  updated_at  INTEGER NOT NULL
);

CREATE TABLE board_task_history (
  id         INTEGER PRIMARY KEY,
  task_seq   INTEGER NOT NULL REFERENCES board_tasks(seq) ON DELETE CASCADE,
  line       TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX board_task_history_by_task ON board_task_history(task_seq, id);

-- migration: 4
-- Staff chat: messages per channel, hearts per staff member, the trail of
-- hiding and restoring, and the avatars the messages show.
CREATE TABLE chat_avatars (
  id           TEXT PRIMARY KEY,
  account_id   TEXT NOT NULL UNIQUE REFERENCES accounts(id) ON DELETE CASCADE,
  content_type TEXT NOT NULL,
  bytes        BLOB NOT NULL
);

-- reply_to keeps the id of the message answered even when that one is gone.
CREATE TABLE chat_messages (
  id         INTEGER PRIMARY KEY,
  channel    TEXT NOT NULL CHECK (channel IN ('team', 'public')),
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  text       TEXT NOT NULL,
  reply_to   INTEGER,
  hidden     INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE INDEX chat_messages_by_channel ON chat_messages(channel, created_at);

CREATE TABLE chat_hearts (
  message_id INTEGER NOT NULL REFERENCES chat_messages(id) ON DELETE CASCADE,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  PRIMARY KEY (message_id, account_id)
);

CREATE TABLE chat_moderation (
  id         INTEGER PRIMARY KEY,
  message_id INTEGER NOT NULL REFERENCES chat_messages(id) ON DELETE CASCADE,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  hidden     INTEGER NOT NULL,   -- 1: hidden, 0: restored
  reason     TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX chat_moderation_by_message ON chat_moderation(message_id, created_at);

-- migration: 5
-- Release drafts: `data` is the release data as JSON; every change raises
-- `revision`. A queued publication goes out once the clock reaches `due_at`.
CREATE TABLE release_drafts (
  id             INTEGER PRIMARY KEY,
  revision       INTEGER NOT NULL DEFAULT 1,
  data           TEXT NOT NULL,
  test_published INTEGER NOT NULL DEFAULT 0,
  nightly_state  TEXT CHECK (nightly_state IN ('queued', 'succeeded', 'failed')),
  queue_state    TEXT CHECK (queue_state IN ('queued', 'published')),
  due_at         INTEGER,
  updated_at     INTEGER NOT NULL
);

-- News articles; `image` is a checked picture as a data URL. A Scheduled
-- article turns Published once the clock reaches `scheduled_at`.
CREATE TABLE news_articles (
  id           INTEGER PRIMARY KEY,
  revision     INTEGER NOT NULL DEFAULT 1,
  title        TEXT NOT NULL,
  body         TEXT NOT NULL,
  kind         TEXT NOT NULL CHECK (kind IN ('News', 'Changelog', 'Announcement')),
  status       TEXT NOT NULL CHECK (status IN ('Draft', 'Published', 'Scheduled', 'Archived')),
  scheduled_at INTEGER,
  published_at INTEGER,
  featured     INTEGER NOT NULL DEFAULT 0,
  image        TEXT,
  updated_at   INTEGER NOT NULL
);

-- One entry for every change of an article, written by the server.
CREATE TABLE news_history (
  id         INTEGER PRIMARY KEY,
  article_id INTEGER NOT NULL REFERENCES news_articles(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  actor      TEXT NOT NULL,
  action     TEXT NOT NULL,
  revision   INTEGER NOT NULL,
  status     TEXT NOT NULL
);
CREATE INDEX news_history_by_article ON news_history(article_id, created_at);

-- migration: 6
-- The support and report cases as the staff work them: priority, the claim,
-- the conversation with its pictures, the report's notes and public outcome,
-- and one audit line a change. Actors are staff user names.

-- Pictures as checked on arrival: the type is read from the bytes' signature.
CREATE TABLE case_pictures (
  id           INTEGER PRIMARY KEY,
  content_type TEXT NOT NULL CHECK (content_type IN ('image/png', 'image/jpeg', 'image/webp')),
  bytes        BLOB NOT NULL
);

ALTER TABLE tickets ADD COLUMN priority TEXT NOT NULL DEFAULT 'NORMAL'
  CHECK (priority IN ('LOW', 'NORMAL', 'HIGH', 'URGENT'));
ALTER TABLE tickets ADD COLUMN punishment_id INTEGER;  -- the appealed record's punishment number
ALTER TABLE tickets ADD COLUMN assigned TEXT NOT NULL DEFAULT '';

-- A report's `reason` is the reporter's own account of the incident.
ALTER TABLE reports ADD COLUMN category TEXT NOT NULL DEFAULT 'Other'
  CHECK (category IN ('Cheating', 'Harassment', 'Griefing', 'Scam', 'Other'));
ALTER TABLE reports ADD COLUMN priority TEXT NOT NULL DEFAULT 'NORMAL'
  CHECK (priority IN ('LOW', 'NORMAL', 'HIGH', 'URGENT'));
ALTER TABLE reports ADD COLUMN assigned TEXT NOT NULL DEFAULT '';
ALTER TABLE reports ADD COLUMN result TEXT NOT NULL DEFAULT '';
ALTER TABLE reports ADD COLUMN evidence_id INTEGER REFERENCES case_pictures(id);

CREATE TABLE ticket_messages (
  id         INTEGER PRIMARY KEY,
  ticket_id  INTEGER NOT NULL REFERENCES tickets(id) ON DELETE CASCADE,
  author     TEXT NOT NULL,
  text       TEXT NOT NULL,
  internal   INTEGER NOT NULL DEFAULT 0,  -- 1: a staff-only note
  filename   TEXT,
  picture_id INTEGER REFERENCES case_pictures(id),
  created_at INTEGER NOT NULL
);
CREATE INDEX ticket_messages_by_ticket ON ticket_messages(ticket_id, id);

CREATE TABLE report_notes (
  id         INTEGER PRIMARY KEY,
  report_id  INTEGER NOT NULL REFERENCES reports(id) ON DELETE CASCADE,
  author     TEXT NOT NULL,
  text       TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX report_notes_by_report ON report_notes(report_id, id);

-- Written by the server only; `kind` names the case table, `case_id` its row.
CREATE TABLE case_audit (
  id         INTEGER PRIMARY KEY,
  kind       TEXT NOT NULL CHECK (kind IN ('ticket', 'report')),
  case_id    INTEGER NOT NULL,
  actor      TEXT NOT NULL,
  action     TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX case_audit_by_case ON case_audit(kind, case_id, id);

-- migration: 7
-- Recruitment: the open positions with their application forms, and the
-- players' applications as the staff review them. An application keeps the
-- questions' labels with its answers, so a form edited later leaves it whole.
CREATE TABLE recruitment_positions (
  seq         INTEGER PRIMARY KEY,  -- the order the view lists them
  id          TEXT NOT NULL UNIQUE,
  title       TEXT NOT NULL,
  description TEXT NOT NULL,
  open        INTEGER NOT NULL CHECK (open IN (0, 1)),
  updated_at  INTEGER NOT NULL
);

CREATE TABLE recruitment_questions (
  position_seq INTEGER NOT NULL REFERENCES recruitment_positions(seq) ON DELETE CASCADE,
  place        INTEGER NOT NULL,  -- form order, from 0
  id           TEXT NOT NULL,
  label        TEXT NOT NULL,
  kind         TEXT NOT NULL CHECK (kind IN ('text', 'long', 'number', 'choice', 'boolean')),
  required     INTEGER NOT NULL CHECK (required IN (0, 1)),
  options      TEXT NOT NULL,  -- for a choice: one option a line
  PRIMARY KEY (position_seq, place)
);

CREATE TABLE recruitment_applications (
  seq          INTEGER PRIMARY KEY,
  id           TEXT NOT NULL UNIQUE,
  position_seq INTEGER NOT NULL REFERENCES recruitment_positions(seq),
  player       TEXT NOT NULL,
  status       TEXT NOT NULL CHECK (status IN ('Submitted', 'Under review', 'Interview', 'Decision pending',
                                               'Accepted', 'Rejected')),
  rating       INTEGER NOT NULL CHECK (rating BETWEEN 0 AND 5),
  submitted_at INTEGER NOT NULL
);

CREATE TABLE recruitment_answers (
  application_seq INTEGER NOT NULL REFERENCES recruitment_applications(seq) ON DELETE CASCADE,
  place           INTEGER NOT NULL,
  label           TEXT NOT NULL,
  value           TEXT NOT NULL,  -- empty when not answered
  PRIMARY KEY (application_seq, place)
);

-- Internal notes (`kind` 'note'), the conversation with the applicant
-- ('message') and the server's audit lines ('audit'), each in the order written.
CREATE TABLE recruitment_entries (
  id              INTEGER PRIMARY KEY,
  application_seq INTEGER NOT NULL REFERENCES recruitment_applications(seq) ON DELETE CASCADE,
  kind            TEXT NOT NULL CHECK (kind IN ('note', 'message', 'audit')),
  author          TEXT NOT NULL,
  text            TEXT NOT NULL,
  created_at      INTEGER NOT NULL
);
CREATE INDEX recruitment_entries_by_application ON recruitment_entries(application_seq, kind, id);

-- migration: 8
-- The administrative audit trail: one row for every change a signed-in
-- account made through any route. `account_id` becomes NULL when that
-- account is deleted, so the entry stays with an unknown actor.
CREATE TABLE staff_audit (
  id         INTEGER PRIMARY KEY,
  account_id TEXT REFERENCES accounts(id) ON DELETE SET NULL,
  action     TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX staff_audit_by_time ON staff_audit(created_at, id);
