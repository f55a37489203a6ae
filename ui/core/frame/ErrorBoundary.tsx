import { Component, type ComponentChildren } from 'preact';
import { ViewFailure } from './ViewStatus';

interface Props {
  children: ComponentChildren;
  /** A change of this value draws the view afresh after a failure. */
  retryOn?: unknown;
}

interface State {
  /** Set once the view has failed, with the `retryOn` it failed under. */
  failed?: { failure: unknown; retryOn: unknown };
}

/**
 * Shows a view, or its failure in its place when drawing it (or one of its
 * effects) throws, so the rest of the console goes on. The failed view is
 * gone, its polls with it, until `retryOn` changes.
 */
export class ErrorBoundary extends Component<Props, State> {
  componentDidCatch(failure: unknown): void {
    this.setState({ failed: { failure, retryOn: this.props.retryOn } });
  }

  render({ children, retryOn }: Props, { failed }: State) {
    if (failed && failed.retryOn === retryOn) return <ViewFailure failure={failed.failure} />;
    return children;
  }
}
