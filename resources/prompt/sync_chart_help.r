# The balloon over the synchronisation chart's blocks (window 201, help item 99).
resource 'STR ' (20199) {
	"Sync points: click the top half of a block for its start, the bottom half for its end; pick one end in each flow and press Place. Drag a sync line to move its end. Order: drag operations within their flow."
};
