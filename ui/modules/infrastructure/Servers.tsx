// The Servers page: the directory, one instance's detail page, or the host
// view. The two readers live here, so that what they last read survives a
// visit to another screen while the page stays open.
import { ArrowLeft } from 'lucide-preact';
import type { ComponentChildren } from 'preact';
import { useState } from 'preact/hooks';
import { usePublishServers, useServerToOpen } from '../../core/services';
import { CreateServerForm } from './CreateServerForm';
import { HostView } from './seams';
import { ServerDetail } from './ServerDetail';
import { ServerDirectory } from './ServerDirectory';
import { instanceSuffix, loadDirectory, loadServer } from './serversApi';
import { useServerReader } from './useServerReader';

function BackRow({ onBack, children }: { onBack: () => void; children: ComponentChildren }) {
  return (
    <>
      <div class="infra-tools">
        <button type="button" class="secondary" onClick={onBack}>
          <ArrowLeft size={14} aria-hidden="true" />
          All servers
        </button>
      </div>
      {children}
    </>
  );
}

export function Servers() {
  const [selected, setSelected] = useState<string | undefined>(useServerToOpen() || undefined);
  const [formOpen, setFormOpen] = useState(false);
  const [hostOpen, setHostOpen] = useState(false);
  const onDirectory = !hostOpen && selected === undefined;
  const directory = useServerReader(onDirectory ? '' : null, (_suffix, token, signal) => loadDirectory(token, signal));
  usePublishServers(directory.data?.servers);
  const detailSuffix = !hostOpen && selected !== undefined ? instanceSuffix(selected) : null;
  const record = useServerReader(detailSuffix, loadServer);

  const open = (key: string) => {
    setFormOpen(false);
    setSelected(key);
  };

  let screen;
  if (hostOpen) {
    screen = (
      <BackRow onBack={() => setHostOpen(false)}>
        <HostView />
      </BackRow>
    );
  } else if (selected !== undefined) {
    screen = (
      <BackRow onBack={() => setSelected(undefined)}>
        <ServerDetail key={selected} serverKey={selected} record={record} />
      </BackRow>
    );
  } else {
    screen = (
      <ServerDirectory
        directory={directory}
        formOpen={formOpen}
        onOpenForm={() => setFormOpen(true)}
        onOpenHost={() => setHostOpen(true)}
        onSelect={setSelected}
      >
        {formOpen && <CreateServerForm onCancel={() => setFormOpen(false)} onCreated={open} />}
      </ServerDirectory>
    );
  }
  return <div class="infra">{screen}</div>;
}
